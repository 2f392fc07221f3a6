#pragma once

#include "Vell/UI/CustomTooltipController.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace vell {

class Screens;

// The transparent layer over an item of the Zel bar that takes the pointer: it tells its owner when the pointer
// comes and goes, whether or not the application is active, and shows the item's tooltip after the delay from
// the pointer's coming until it leaves or a button is pressed. It carries the item's two click operations for the
// click recognition. Its tooltip controller is made on first use and holds it weakly. Main thread only.
class ZelBarItemClickView : public QWidget {
public:
    struct Hooks {
        double tooltipDelay = 0.5;
        std::function<void()> leftClickAction;
        std::function<void()> rightClickAction;
        std::function<void(bool hovered)> onHover;
    };

    // The screens, those its window is shown on, must outlive it.
    ZelBarItemClickView(Hooks hooks, Screens& screens, QWidget* parent = nullptr);
    ~ZelBarItemClickView() override;

    // The owner's current values; the tooltip then says `tooltipText`.
    void refresh(Hooks hooks, const std::string& tooltipText);

    const Hooks& hooks() const { return hooks_; }
    CustomTooltipController& tooltipController();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Hooks hooks_;
    Screens& screens_;
    std::string tooltipText_;
    std::unique_ptr<CustomTooltipController> tooltipController_;
};

}  // namespace vell
