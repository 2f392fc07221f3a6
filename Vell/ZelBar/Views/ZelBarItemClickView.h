#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Geometry/Geometry.h"
#include "Vell/UI/Kit/CustomTooltipController.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace vell {

class Screens;

// The transparent layer over an item of the Zel bar that takes the pointer: it tells its owner when the pointer
// comes and goes, whether or not the application is active, and shows the item's tooltip after the delay from
// the pointer's coming until it leaves or a button is pressed. A release of the left or right button runs that
// button's click operation when it comes soon after that button's last press, near where the pointer was then
// (PressRecord), wherever the pointer went meanwhile. Its tooltip controller is made on first use and holds it
// weakly. Main thread only.
class ZelBarItemClickView : public QWidget {
public:
    struct Hooks {
        double tooltipDelay = 0.5;
        std::function<void()> leftClickAction;
        std::function<void()> rightClickAction;
        std::function<void(bool hovered)> onHover;
    };

    // Where and when a button was last pressed, in the window server's space; the view's creation time and (0, 0)
    // before the first press. Never cleared.
    struct PressRecord {
        static constexpr Duration kLongestPress = std::chrono::milliseconds(500);
        static constexpr double kLargestTravel = 5;

        ContinuousInstant date;
        Point location;

        // A release counts under 0.5 s after the press and under 5 points from it in a straight line.
        bool isClickReleasedAt(ContinuousInstant now, Point pointer) const;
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
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PressRecord* recordOf(Qt::MouseButton button);

    Hooks hooks_;
    Screens& screens_;
    std::string tooltipText_;
    std::unique_ptr<CustomTooltipController> tooltipController_;
    PressRecord leftPress_;
    PressRecord rightPress_;
};

}  // namespace vell
