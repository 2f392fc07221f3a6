#pragma once

#include "Platform/Events/EventMonitorPort.h"
#include "Platform/Geometry/Geometry.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QObject;
class QWidget;

namespace vell {

class EventSystem;
class PopoverWindow;

// A popover, as AppKit's shows below a view: a borderless window of the application, named "popover", standing above
// the normal windows, that holds one content view at the content size it is given under an arrow. It hangs below its
// anchor, centred on it, the arrow's tip on the anchor's bottom edge at its middle; shown from a view, the anchor is
// the view's bounds and the popover follows the view as the view and its window move (a view that does not show yet, it
// shows once the view does), and that window takes the keys again once it closes. Escape closes it. Semi-transient (the
// default), a press of the person's outside the application's windows closes it, and presses in this application's
// other windows (its colour panel, its alerts) leave it open; transient, any press of the person's outside the popover
// closes it; either way the press still goes where it was aimed. A synthetic press (one carrying source user data, as
// the application's moves and clicks post) closes none. `willShow` runs before it shows and `didClose` on a later turn
// of the main loop after it closes, once a showing, even when the popover is gone by then. It keeps the name of the
// appearance it is given; its owner gives its window the colours of that appearance. The event system must outlive
// it. Main thread only.
class Popover {
public:
    enum class Behavior { semitransient, transient };
    // The arrow's height above the content: the window is as tall as the content and the arrow.
    static constexpr int kArrowHeight = 10;

    explicit Popover(EventSystem& events);
    ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    std::function<void()> willShow;
    std::function<void()> didClose;
    Behavior behavior = Behavior::semitransient;

    // Takes `content` as the popover's one view.
    void setContentView(QWidget* content);
    QWidget* contentView() const;
    void setContentSize(Size size);
    Size contentSize() const { return contentSize_; }
    void setAppearanceName(std::string name);
    const std::string& appearanceName() const { return appearanceName_; }

    // Shows the popover below `anchor`, a rectangle in the window server's space (top-left origin); a shown popover
    // moves there.
    void show(const Rect& anchor);
    // Shows the popover below `positioningView`'s bounds, and keeps it there until it closes.
    void show(QWidget& positioningView);
    // Closes a shown popover, telling `didClose` later.
    void performClose();
    bool isShown() const;
    QWidget* window() const;

private:
    void present();
    void followPositioningView();
    void place();
    Rect currentAnchor() const;
    void closeAtPressElsewhere();
    void closeLater();

    EventSystem& events_;
    std::unique_ptr<PopoverWindow> window_;
    QPointer<QWidget> content_;
    Size contentSize_{};
    Rect anchor_{};
    QPointer<QWidget> positioningView_;
    // Watches the positioning view and its window move while the popover is shown from it.
    std::unique_ptr<QObject> positioningWatch_;
    // Shown from a view that does not show yet.
    bool isWaitingForView_ = false;
    std::string appearanceName_;
    std::unique_ptr<EventMonitorPort> pressesElsewhere_;
    std::unique_ptr<EventMonitorPort> pressesInApplication_;
};

}  // namespace vell
