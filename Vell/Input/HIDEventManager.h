#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Events/Event.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Input/EventMonitor.h"
#include "Vell/Input/EventTap.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vell {

class AppState;
struct ItemCache;
struct Screen;

// Whether the process is the window server, by its short command name.
bool isWindowServerProcess(ProcessID processIdentifier);

// The one watcher of the person's mouse in the menu bar: four universal event monitors (presses, left releases,
// left drags, scrolling) and a listen-only tap for mouse moves, each feeding its handler. Synthetic clicks and
// moves silence it with a counted `disable`, matched by `enable`; the monitors run again only once every disable
// has been matched, or when a health check every 30 s finds them silenced for longer than 30 s. It keeps the
// frames of the menu-bar item windows, so the pointer tests need not ask the window server on every move, and it
// notices the person's own Command-drags of items. Made switched off, with no monitor; main thread only.
class HIDEventManager {
public:
    // A window at most this wide can be an item; a collapsed divider is far wider.
    static constexpr double kMaximumItemWindowWidth = 500;

    struct WindowBounds {
        WindowID windowID = 0;
        Rect bounds;  // global display coordinates, origin at the top left
        bool operator==(const WindowBounds&) const = default;
    };

    HIDEventManager();
    ~HIDEventManager();
    HIDEventManager(const HIDEventManager&) = delete;
    HIDEventManager& operator=(const HIDEventManager&) = delete;

    // Set by the application's set-up before `enable` and `performSetup`; the handlers do nothing without it.
    void setAppState(std::weak_ptr<AppState> appState) { appState_ = std::move(appState); }
    std::shared_ptr<AppState> appState() const { return appState_.lock(); }

    // Silences the monitors (when none was pending) and counts one more disable; the silence is timed from the
    // latest call.
    void disable();
    // Counts one disable as ended; the last turns the monitors on again.
    void enable();
    // Once: follows the item cache, the control items and the screens for the window frames, and starts the
    // health check.
    void performSetup();
    // Ends a silence older than 30 s, then makes sure every monitor, and the mouse-moved tap when needed, runs.
    void performHealthCheck();

    bool isEnabled() const { return isEnabled_; }
    std::int64_t disableCount() const { return disableCount_; }
    std::optional<ContinuousInstant> lastStopTimestamp() const { return lastStopTimestamp_; }

    // The frames of the menu-bar item windows: the window server's on-screen item windows of the active Space at
    // most 500 points wide, then the on-screen items of `cache` it did not list.
    void updateWindowBounds(const ItemCache& cache);
    // The window server's part alone.
    void refreshWindowBounds();
    std::vector<WindowBounds> windowBounds() const;
    // Whether the pointer lies in a kept item window's frame and in that window's frame as it is now; false when
    // the pointer cannot be read.
    bool isMouseOverMenuBarItemWindow() const;
    // Whether a feature needs mouse moves: show on hover, tooltips, or a display that always shows hidden items.
    bool needsMouseMovedTap() const;

    // Where the pointer is, each read at the moment of the call; none of these logs.
    // On the application's own icon.
    static bool isMouseInsideVisibleControlItem(const AppState& appState);
    // On another application's element that is not a menu, a menu item or a menu bar; elements of the system's
    // UI server and of the window server never count.
    static bool isCursorOverForeignUIElement();
    // In a part of the screen's menu bar that holds nothing: no notch, application menu, item or own icon. The
    // geometric tests come first, so a pointer outside the menu bar costs no request.
    bool isMouseInsideEmptyMenuBarSpace(const AppState& appState, const Screen& screen) const;

    // The person's Command-drag of an item: from its first dragged event over an item window to the next left
    // release.
    Observable<bool> isDraggingMenuBarItem{false};

    // The drag handlers, as the monitors call them; each passes the event on unchanged.
    void handleMouseDragged(const Event& event);
    void handleMouseUp(const Event& event);

private:
    std::vector<EventMonitorProtocol*> allMonitors();
    EventTap& mouseMovedTap();
    void setEnabled(bool enabled);
    void storeWindowBounds(std::vector<WindowBounds> bounds);
    // The window server's on-screen item windows of the active Space, at most 500 points wide.
    static std::vector<WindowBounds> liveItemWindowBounds();
    static bool isOverLiveItemWindow(Point pointer);
    void resetAfterScreenChange();
    void observeItemCache(AppState& state);
    void observeControlItems(AppState& state, SubscriptionSet& subscriptions);
    static Task<void> recacheAfterDrag(std::weak_ptr<AppState> appState);

    const DiagLog log_{"HIDEventManager"};
    std::weak_ptr<AppState> appState_;
    bool isEnabled_ = false;
    std::int64_t disableCount_ = 0;
    std::optional<ContinuousInstant> lastStopTimestamp_;
    std::optional<EventMonitor> mouseDownMonitor_;
    std::optional<EventMonitor> mouseUpMonitor_;
    std::optional<EventMonitor> mouseDraggedMonitor_;
    std::optional<EventMonitor> scrollWheelMonitor_;
    std::unique_ptr<EventTap> mouseMovedTap_;
    SubscriptionSet cancellables_;
    PassthroughSubject<std::monostate> controlItemStateChanges_;
    Subscription itemCacheObservation_;
    Subscription healthCheckTimer_;
    mutable std::mutex windowBoundsMutex_;
    std::vector<WindowBounds> windowBounds_;
    // Handlers hold this weakly and do nothing once the manager is gone.
    const std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace vell
