#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Graphics/CGColor.h"

#include <QPointer>
#include <QPushButton>

#include <functional>
#include <vector>

namespace vell {

class ColorPanel;

// A colour well: a small rounded swatch of the caller's colour. A click makes it the active well: it takes the
// shared colour panel, closed and reopened so that whoever used it before lets go, shows its colour there with an
// opacity control only when it supports opacity, and writes each colour the person picks there while the panel
// shows. The panel closing, another well or picker taking it, or the well's window hiding ends that; the panel
// itself stays for its owner to close. The panel must outlive the well. Main thread only.
class ColorWell : public QPushButton {
public:
    ColorWell(ColorPanel& panel, bool supportsOpacity, std::function<CGColor()> color,
              std::function<void(CGColor)> setColor, QWidget* parent = nullptr);
    ~ColorWell() override;

    bool supportsOpacity() const { return supportsOpacity_; }
    bool isActive() const { return !panelLink_.empty(); }
    void activate();
    void deactivate();

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void watchWindow(QWidget* window);

    ColorPanel& panel_;
    const bool supportsOpacity_;
    const std::function<CGColor()> color_;
    const std::function<void(CGColor)> setColor_;
    std::vector<Subscription> panelLink_;
    bool awaitsFirstColor_ = false;
    QPointer<QWidget> watchedWindow_;
};

}  // namespace vell
