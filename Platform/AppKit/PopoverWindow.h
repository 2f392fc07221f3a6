#pragma once

#include "Platform/AppKit/Popover.h"

#include <QWidget>

#include <functional>

namespace vell {

// A popover's window, "popover": a clear, borderless window standing above the normal windows (it stays on top), in
// which the popover's body is drawn, a rounded rectangle in the window colour with a hairline edge, with its arrow
// rising from the body's top edge to the tip at `arrowTipX` on the window's top edge. The content fills the body
// below the arrow. Escape runs `close`. Main thread only.
class PopoverWindow final : public QWidget {
public:
    explicit PopoverWindow(std::function<void()> close);

    void setContent(QWidget* content);
    void setArrowTipX(double x);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double arrowTipX_ = 0;
};

}  // namespace vell
