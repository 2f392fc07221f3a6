#pragma once

#include "Platform/Events/EventMonitorPort.h"
#include "Platform/Geometry/Geometry.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace vell {

class EventSystem;

// A popover: a borderless window of the application, named "popover", holding one content view at the content
// size it is given, hung below an anchor rectangle and centred on it, as AppKit's popover shows below a view's
// bottom edge. Semi-transient, a press of the person's outside the application's windows closes it; the press
// still goes where it was aimed, and presses in this application's other windows (its colour panel, its alerts)
// leave it open. `willShow` runs before it shows and `didClose` on a later turn of the main loop after it closes,
// once a showing, even when the popover is gone by then. It keeps the name of the appearance it is given; its owner
// gives its window the colours of that appearance. The event system must outlive it. Main thread only.
class Popover {
public:
    explicit Popover(EventSystem& events);
    ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    std::function<void()> willShow;
    std::function<void()> didClose;

    // Takes `content` as the popover's one view.
    void setContentView(QWidget* content);
    QWidget* contentView() const { return content_; }
    void setContentSize(Size size);
    Size contentSize() const { return contentSize_; }
    void setAppearanceName(std::string name);
    const std::string& appearanceName() const { return appearanceName_; }

    // Shows the popover below `anchor`, a rectangle in the window server's space (top-left origin).
    void show(const Rect& anchor);
    // Closes a shown popover, telling `didClose` later.
    void performClose();
    bool isShown() const;
    QWidget* window() const { return window_.get(); }

private:
    void place();
    void closeAtPressElsewhere();

    EventSystem& events_;
    std::unique_ptr<QWidget> window_;
    QPointer<QWidget> content_;
    Size contentSize_{};
    Rect anchor_{};
    std::string appearanceName_;
    std::unique_ptr<EventMonitorPort> pressesElsewhere_;
};

}  // namespace vell
