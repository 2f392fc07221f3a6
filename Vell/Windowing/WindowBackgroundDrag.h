#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowEvent.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace vell {

// The person moving a window by dragging its background (isMovableByWindowBackground, WidgetWindowTraits.h): from a
// left press that no widget of the window took, each drag of the left button puts the window as far from where it
// stood as the pointer went from the press, until the left button's release. Main thread only.
class WindowBackgroundDrag {
public:
    // The press at `pressedAt` (the window server's global points) that no widget of `window` took.
    void begin(QWidget& window, Point pressedAt);
    // Whether the event was the drag's: a left drag moves the window and goes no further; the release ends the drag
    // and still goes to the window, which saw the press.
    bool follow(const WindowEvent& event);

private:
    QPointer<QWidget> window_;
    QPoint startedAt_;
    Point pressedAt_;
};

}  // namespace vell
