#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Events/Event.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Input/EventMonitor.h"
#include "Vell/Input/EventTap.h"
#include "Vell/Input/InputSuspension.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell {

class AppSettings;
struct ItemCache;
class MenuBarItemManager;
class MenuBarManager;
class Platform;
class ScreenCapture;
struct Screen;
class TooltipDisplay;
class Workspace;

// Whether the process is the window server, by its short command name.
bool isWindowServerProcess(Workspace& workspace, ProcessID processIdentifier);

// Whether the pointer is within the screen's width, not above its top edge and no further below it than the
// menu bar's height and `margin`; false when the pointer or the menu bar's height cannot be read.
bool isMouseNearMenuBar(const Screen& screen, double margin);

// The one watcher of the person's mouse in the menu bar: four universal event monitors (presses, left releases,
// left drags, scrolling) and a listen-only tap for mouse moves, each feeding its handler: show on click with its
// click guard (HIDEventManager+ShowOnClick.cpp, +ClickGuard.cpp), the re-hide after a click elsewhere and the
// application-menu forwarding (+MouseDown.cpp), show on hover and on scroll (+Hover.cpp), the secondary context
// menu (+SecondaryClick.cpp), the items' tooltips (+Tooltips.cpp) and the person's drags of items. Synthetic clicks and
// moves silence it with a counted `disable`, matched by `enable`; the monitors run again only once every disable
// has been matched, or when a health check every 30 s finds them silenced for longer than 30 s. It keeps the
// frames of the menu-bar item windows, so the pointer tests need not ask the window server on every move, and it
// notices the person's own Command-drags of items. Made switched off, with no monitor, and inert until started;
// main thread only.
class HIDEventManager final : public InputSuspension {
public:
    // A window at most this wide can be an item; a collapsed divider is far wider.
    static constexpr double kMaximumItemWindowWidth = 500;

    struct WindowBounds {
        WindowID windowID = 0;
        Rect bounds;  // global display coordinates, origin at the top left
        bool operator==(const WindowBounds&) const = default;
    };

    enum class GuardMouseUpState { idle, swallowing, swallowingThenDisarm };
    enum class HoverAction { show, hide };

    // What the manager works with; each outlives it.
    struct Dependencies {
        // Whose events, screens, running applications and window server the handlers watch and ask.
        Platform& platform;
        // The settings the handlers read; none for an owner made without settings, which never starts it.
        AppSettings* settings;
        // Whose item cache gives the item windows' frames, told when the person's drag of an item ends.
        MenuBarItemManager& items;
        // The sections, their control items and panels, as their owner holds them: none until made.
        const std::unique_ptr<MenuBarManager>& menuBar;
        // Tooltips are shown only while it says the screen may be recorded; never without one.
        ScreenCapture* screenCapture = nullptr;
        // Where the items' tooltips show, under the owner "menuBar"; none for a manager that shows none.
        TooltipDisplay* tooltips = nullptr;
    };

    explicit HIDEventManager(const Dependencies& dependencies);
    ~HIDEventManager();
    HIDEventManager(const HIDEventManager&) = delete;
    HIDEventManager& operator=(const HIDEventManager&) = delete;

    // Silences the monitors (when none was pending) and counts one more disable; the silence is timed from the
    // latest call.
    void disable() override;
    // Counts one disable as ended; the last turns the monitors on again.
    void enable() override;
    // Once, at the application's set-up: the handlers act from now on, the monitors are enabled, and it follows
    // the item cache, the control items and the screens for the window frames, follows the hover settings, and
    // starts the health check.
    void start();
    bool isStarted() const { return isStarted_; }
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
    bool isMouseInsideVisibleControlItem() const;
    // On another application's element that is not a menu, a menu item or a menu bar; elements of the system's
    // UI server and of the window server never count.
    bool isCursorOverForeignUIElement() const;
    // In a part of the screen's menu bar that holds nothing: no notch, application menu, item or own icon. The
    // geometric tests come first, so a pointer outside the menu bar costs no request.
    bool isMouseInsideEmptyMenuBarSpace(const Screen& screen) const;

    // The person's Command-drag of an item: from its first dragged event over an item window to the next left
    // release.
    Observable<bool> isDraggingMenuBarItem{false};

    // The drag handlers, as the monitors call them; each passes the event on unchanged.
    void handleMouseDragged(const Event& event);
    void handleMouseUp(const Event& event);

    // Presses (HIDEventManager+MouseDown.cpp): for a right press the secondary context menu; for a left one the
    // application-menu forwarding, else show on click and the re-hide after a click elsewhere; then, for both, the
    // hover suppression, the tooltip's end and the active menu bar's display. None while a menu of the application
    // is open: the press is the menu's.
    void handleMouseDown(const Event& event);
    // A left press on an application menu: true, and nothing else happens to it. Over a collapsed divider it
    // closes the Zel bar, hides every section and gives the click to the menu bar's owner, once in 0.3 s.
    bool forwardApplicationMenuClick(const Screen& screen);
    // Show on click (HIDEventManager+ShowOnClick.cpp): in empty menu-bar space a plain click toggles the hidden
    // section, a double click the always-hidden one, a Control-click opens the secondary context menu and an
    // Option-click toggles the always-hidden section when allowed. `location` in AppKit's space.
    void handleShowOnClick(const Screen& screen, EventFlags modifierFlags, bool isDoubleClick,
                           std::optional<Point> location);
    // With the smart strategy, a click elsewhere into the Dock or the active application hides the sections
    // 0.25 s later, unless an item's menu is open; a change of Space hides them at once.
    void rehideOnOutsideClick(const Event& event, const Screen& screen);

    // The click guard (HIDEventManager+ClickGuard.cpp): for one double-click interval after a click that shows
    // the hidden section, a tap swallows further clicks around it, with their releases; a second click there
    // shows the always-hidden section.
    void armShowOnClickGuard(const Screen& screen, Point location);
    void disarmShowOnClickGuard();
    void expireShowOnClickGuard();
    void expireShowOnClickGuardIfNeeded();
    bool isShowOnClickGuardArmed() const;
    bool isInsideShowOnClickGuard(Point point) const;
    // The guard tap's filter: the event to pass, or none to swallow it.
    std::optional<Event> handleShowOnClickGuardEvent(const Event& event);
    GuardMouseUpState guardMouseUpState() const { return clickGuard_.mouseUpState; }
    std::optional<Rect> showOnClickGuardRegion() const { return clickGuard_.region; }

    // Hover and scrolling (HIDEventManager+Hover.cpp). Pointer moves, at most 30 a second and of a point or
    // more, follow the pointer's and the active menu bar's display, then drive hover and the tooltips.
    void handleMouseMoved(const Event& event);
    // Shows the hidden section after the hover delay in empty space; hides it after the delay (or the rehide
    // interval on a display using the Zel bar) once the pointer has left the bar.
    void handleShowOnHover(const Screen& screen);
    // A click that shows or keeps shown what the person wanted stops hover from hiding it.
    void suppressShowOnHoverAfterClick(const Event& event, const Screen& screen);
    // A first hover decision soon after hover is switched on, without waiting for the pointer to move.
    void startHoverRearmTask();
    // Scrolling up in empty space or on the application's icon shows the hidden section, down hides it.
    void handleShowOnScroll(const Event& event, const Screen& screen);
    std::optional<HoverAction> pendingHoverAction() const { return hover_.pendingAction; }
    bool isHoverRearmRunning() const { return hover_.rearmTaskToken.has_value(); }

    // The secondary context menu (HIDEventManager+SecondaryClick.cpp): opened 0.1 s after the click at its
    // place, unless a newer click, another application's pop-up menu or a foreign element came in between.
    void handleSecondaryContextMenu(const Screen& screen);
    bool isForeignPopUpMenuOpen() const;

    // Tooltips of the menu bar's items (HIDEventManager+Tooltips.cpp), shown after the tooltip delay below the
    // item under the pointer, and hidden when it leaves the item or the bar and on any press.
    void updateMenuBarTooltip(const Screen& screen);
    void hideMenuBarTooltip();
    std::optional<WindowID> tooltipHoveredWindowID() const { return tooltipHoveredWindowID_; }

private:
    struct ClickGuard {
        std::optional<Rect> region;  // AppKit's global space
        std::optional<DisplayID> displayID;
        std::optional<ContinuousInstant> deadline;
        TaskHandle<void> clickTask;
        std::optional<std::uint64_t> clickTaskToken;
        GuardMouseUpState mouseUpState = GuardMouseUpState::idle;
    };
    // A task whose token is no longer the current one was replaced, and leaves the state alone.
    struct Hover {
        std::optional<HoverAction> pendingAction;
        TaskHandle<void> task;
        std::optional<std::uint64_t> taskToken;
        TaskHandle<void> rearmTask;
        std::optional<std::uint64_t> rearmTaskToken;
    };

    std::vector<EventMonitorProtocol*> allMonitors();
    EventTap& mouseMovedTap();
    EventTap& showOnClickGuardTap();
    // The window server's on-screen item windows of the active Space.
    std::vector<WindowID> onScreenItemWindows() const;
    std::optional<Screen> screenForClick() const;
    // Whether the display of the active menu bar changed since last seen.
    bool noteActiveMenuBarDisplay();
    void applyEverySectionsDesiredState(const std::optional<Screen>& screen) const;
    void postApplicationMenuClick(const Rect& menuFrame);
    bool isOnOwnBarWindow(const Event& event, MenuBarManager& bar) const;
    std::optional<WindowID> ownWindowOf(const Event& event) const;
    Task<void> endGuardAfter(Duration interval, std::uint64_t token);
    GuardMouseUpState guardedMouseDown(const Event& event);
    bool takeMouseMovedSlot();
    void startHoverTask(HoverAction action, Duration delay, const Screen& screen);
    void withdrawHoverTask();
    Task<void> runHoverTask(HoverAction action, Duration delay, Screen screen, std::uint64_t token);
    void observeHoverSettings();
    void applyHoverSettings();
    Task<void> runHoverRearm(std::uint64_t token);
    bool rearmCheck();
    void cancelHover();
    void handleScrollWheel(const Event& event);
    Task<void> openSecondaryContextMenu(Screen screen);
    std::optional<Point> secondaryContextMenuLocation(const Screen& screen) const;
    Task<void> showTooltipLater(Duration delay, WindowBounds hovered, Screen screen);
    // The item's name, or the application's over one of its own dividers; none for any other window.
    std::optional<std::string> tooltipText(WindowID window) const;
    void setEnabled(bool enabled);
    void storeWindowBounds(std::vector<WindowBounds> bounds);
    // The window server's on-screen item windows of the active Space, at most 500 points wide.
    std::vector<WindowBounds> liveItemWindowBounds() const;
    bool isOverLiveItemWindow(Point pointer) const;
    void resetAfterScreenChange();
    void observeItemCache();
    void observeControlItems(SubscriptionSet& subscriptions);
    Task<void> recacheAfterDrag();
    Task<void> rehideAfterOutsideClick(SpaceID spaceAtClick);
    // The started manager's settings.
    AppSettings& settings() const { return *settings_; }
    // The sections, while their owner has them.
    MenuBarManager* menuBar() const { return menuBar_.get(); }

    const DiagLog log_{"HIDEventManager"};
    Platform& platform_;
    const Bridging bridging_;
    AppSettings* const settings_;
    MenuBarItemManager& items_;
    const std::unique_ptr<MenuBarManager>& menuBar_;
    ScreenCapture* const screenCapture_;
    TooltipDisplay* const tooltips_;
    bool isStarted_ = false;
    bool isEnabled_ = false;
    std::int64_t disableCount_ = 0;
    std::optional<ContinuousInstant> lastStopTimestamp_;
    std::optional<EventMonitor> mouseDownMonitor_;
    std::optional<EventMonitor> mouseUpMonitor_;
    std::optional<EventMonitor> mouseDraggedMonitor_;
    std::optional<EventMonitor> scrollWheelMonitor_;
    std::unique_ptr<EventTap> mouseMovedTap_;
    std::unique_ptr<EventTap> showOnClickGuardTap_;
    std::uint64_t lastTaskToken_ = 0;
    std::optional<WallInstant> lastAppMenuClickTime_;
    ClickGuard clickGuard_;
    // Whether the last plain click show on click took was about to show the hidden section.
    bool lastPlainClickShowed_ = false;
    std::optional<DisplayID> lastMouseScreenID_;
    std::optional<DisplayID> lastActiveMenuBarDisplayID_;
    std::optional<ContinuousInstant> lastMouseMovedProcessTime_;
    Point lastMouseMovedLocation_;
    Hover hover_;
    std::optional<bool> lastShowOnHover_;
    Subscription hoverSettingsObservation_;
    TaskHandle<void> pendingSecondaryContextMenuTask_;
    std::optional<WindowID> tooltipHoveredWindowID_;
    TaskHandle<void> tooltipTask_;
    SubscriptionSet cancellables_;
    PassthroughSubject<std::monostate> controlItemStateChanges_;
    Subscription itemCacheObservation_;
    Subscription healthCheckTimer_;
    std::vector<WindowBounds> windowBounds_;
    // The recache after a drag, the rehide after an outside click and the section changes left to the turn after
    // a click; those left when the manager goes are cancelled.
    TaskSet laterWork_;
};

}  // namespace vell
