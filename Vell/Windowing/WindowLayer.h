#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Events/EventMonitorPort.h"
#include "Platform/WindowServer/WindowEvent.h"
#include "Vell/Windowing/LayerWindow.h"
#include "Vell/Windowing/WindowBackgroundDrag.h"
#include "Vell/Windowing/WindowCommands.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <map>
#include <memory>
#include <set>

class QWidget;

namespace vell {

class Platform;

// The one place where the application's Qt windows meet the window server, as AppKit's windows meet a Mac's:
// every top-level widget the application shows (window, panel, menu, dialog, tooltip) is a window of the window
// server while it is shown (LayerWindow), and what the window server hands
// to those windows reaches their widgets (WindowEventDelivery.h): the mouse the window under it, after an enter
// event at the first of it there, and the window it left a leave event; a key the window the window server names, else the key window (Qt's active window when it
// is one of them, else the one shown last), and while an application-modal window is up that one, unless the key was
// named for a window it holds or a pop-up. A press makes its window Qt's active one and, for a window that can be
// key, the window server's key window, as a click makes a Mac's window key; so does Qt's activation of a window
// that does not show without activating (WidgetWindowTraits.h). One that shows without activating leaves Qt's active
// window and its focus widget as they were, as a Mac's does, although Qt's offscreen platform activates it as it
// shows: a button held down there stays down, and the active window hears of no resigning. A window movable by its background moves with the person's drag of it
// from a left press none of its widgets took (WindowBackgroundDrag.h). A title change reaches the window server. The commands of a window's
// title bar and of the application's menu (WindowCommands.h) are carried out here: a key press the application's main
// menu takes as a key equivalent (Application.h) goes no further, the key window first in its action's chain. While a
// pop-up (a menu) is up, a press the window server hands to another application, or to the application outside
// these windows (at its status item), closes the pop-ups, as a Mac's menu closes at a click anywhere else; a press
// of the application's that closes them goes no further. The events the window server hands over are delivered in
// a turn of the main loop after the handing over, in the order they came, as a Mac's application takes its events
// from its queue: a menu or modal dialog that one opens runs its loop inside that delivery and takes the events that
// follow. Qt's
// offscreen screens follow the displays as they change (OffscreenScreens.h). Watches every object of the Qt
// application, which must exist, from its making to its end; one at a time. Main thread only.
//
//     WindowLayer layer(platform, RunLoop::main());  // once the platform is bound and the Qt application made
class WindowLayer : public QObject {
public:
    // The platform must be the one bound to the process, which the windows are shown on (RegisteredWindow); the
    // windows' image timers run on `executor`.
    WindowLayer(Platform& platform, Executor& executor);
    ~WindowLayer() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The shown window the window server lists under the number; null for any other.
    QWidget* windowNumbered(WindowID number) const;

private:
    void windowShown(QWidget& widget);
    void windowHidden(QWidget& widget);
    void windowGone(QWidget* widget);
    void windowActivated(QWidget& window);
    // Whether Qt's activation rests, for now, on a window that shows without activating: one the window that stays
    // active takes back.
    bool isPassingActivation() const;
    void activateIfStillFocused(QWidget& window);
    void perform(QWidget& window, WindowCommand command);
    // Whether the application's menu took the key press, sent to the key window first.
    static bool performKeyEquivalent(const Event& keyDown, QWidget* keyWindow);
    // Whether a pop-up other than `widget` is shown.
    bool isPopUpShownBeside(const QWidget* widget) const;
    void watchPressesElsewhere();
    void stopWatchingPresses();
    void closePopUps();
    void queue(WindowEvent event);
    void scheduleNextDelivery();
    void deliverNext();
    void deliver(const WindowEvent& event);
    // Tells the target the pointer came into it, before the first of the pointer's events there.
    void followPointer(QWidget& target, const WindowEvent& event);
    QWidget* keyWindow() const;

    Platform& platform_;
    Executor& executor_;
    std::map<QWidget*, std::unique_ptr<LayerWindow>> windows_;
    QWidget* lastShown_ = nullptr;
    // Shown without activating, and not yet activated by Qt since they showed.
    std::set<QWidget*> showingWithoutActivating_;
    // The window Qt activated last as the person or the application asked, and the one it activated as it showed
    // without activating since then, if any.
    QPointer<QWidget> active_;
    QPointer<QWidget> activatedOnShowing_;
    // The window the pointer is in, as the window server's events tell; null outside the application's windows.
    QWidget* underPointer_ = nullptr;
    WindowBackgroundDrag backgroundDrag_;
    // The window server's events not yet delivered, oldest first, while the turn that delivers the first is due.
    std::deque<WindowEvent> undelivered_;
    TimerId deliveryTimer_ = 0;
    Subscription events_;
    Subscription screenChanges_;
    // Held while a pop-up is up.
    std::unique_ptr<EventMonitorPort> pressesElsewhere_;
    std::unique_ptr<EventMonitorPort> pressesOutsideWindows_;
};

}  // namespace vell
