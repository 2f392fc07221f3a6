/*
 * Places the window from where it stood at the press plus the pointer's whole way since, so
 * rounding does not add up over many drags: from x = 100.4 to 103.2 is 2.8, a move of 3.
 */
#include "Vell/Windowing/WindowBackgroundDrag.h"

#include <cmath>

namespace vell {

void WindowBackgroundDrag::begin(QWidget& window, Point pressedAt) {
    window_ = &window;
    startedAt_ = window.pos();
    pressedAt_ = pressedAt;
}

bool WindowBackgroundDrag::follow(const WindowEvent& event) {
    // The QPointer is null before a press, after the release and once the widget is destroyed,
    // even in the middle of a drag.
    if (!window_) return false;
    const EventType type = event.event.type();
    if (type == EventType::leftMouseUp) {
        window_ = nullptr;
        return false;
    }
    if (type != EventType::leftMouseDragged) return false;
    const Point at = event.event.location();
    window_->move(startedAt_ + QPoint(static_cast<int>(std::lround(at.x - pressedAt_.x)),
                                      static_cast<int>(std::lround(at.y - pressedAt_.y))));
    return true;
}

}  // namespace vell
