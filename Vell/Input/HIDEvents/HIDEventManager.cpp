/*
 * Switches the mouse monitors on and off and keeps the list of item window frames that hit tests
 * and tooltips read. start() enables the monitors, subscribes to the item cache, the dividers'
 * states and screen changes, and sets a repeating health check going. Calls to disable() and
 * enable() nest through disableCount_, and the health check breaks a silence that lasts too long.
 * windowBounds_ is replaced as a whole whenever one of those sources reports a change. A
 * Command-drag of an item runs from handleMouseDragged to handleMouseUp, which schedules a new
 * cache pass and the return of the sections to their own states.
 */
#include "Vell/Input/HIDEvents/HIDEventManager.h"

#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Concurrency/TimerPublisher.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/MenuBarHitTests.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarSection.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/Settings/GeneralSettings.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace vell {

namespace {

constexpr Duration kHealthCheckInterval = std::chrono::seconds(30);
constexpr Duration kLongestSilence = std::chrono::seconds(30);
constexpr Duration kControlItemQuietPeriod = std::chrono::milliseconds(200);
constexpr Duration kRecacheAfterDrag = std::chrono::milliseconds(500);

// Limited to the active space, so an empty list means that the space in view has no items; the
// click handlers then do nothing.
constexpr auto kOnScreenItemWindows =
    MenuBarWindowListOption::onScreen | MenuBarWindowListOption::activeSpace | MenuBarWindowListOption::itemsOnly;

// A window of exactly the limit still counts as an item. Wider ones stay out of the frame list,
// while forwardApplicationMenuClick looks for just those wide ones.
bool isItemSized(const Rect& bounds) { return bounds.width() <= HIDEventManager::kMaximumItemWindowWidth; }

}  // namespace

HIDEventManager::HIDEventManager(const Dependencies& dependencies)
    : platform_(dependencies.platform),
      bridging_(dependencies.platform.windowServer()),
      settings_(dependencies.settings),
      items_(dependencies.items),
      menuBar_(dependencies.menuBar),
      screenCapture_(dependencies.screenCapture),
      tooltips_(dependencies.tooltips) {
    requireMainActor();
}

HIDEventManager::~HIDEventManager() = default;

std::vector<EventMonitorProtocol*> HIDEventManager::allMonitors() {
    // All four monitors are built together on the first call, so the first one stands for the
    // rest. The pointers returned lead to members and must not outlive the manager.
    if (!mouseDownMonitor_) {
        // Each handler passes the event on: the monitors only watch.
        const auto whileEnabled = [this](void (HIDEventManager::*handler)(const Event&)) {
            return [this, handler](const Event& event) -> std::optional<Event> {
                if (isEnabled_) (this->*handler)(event);
                return event;
            };
        };
        EventSystem& events = platform_.events();
        mouseDownMonitor_ = EventMonitor::universal(
            events, eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::rightMouseDown),
            whileEnabled(&HIDEventManager::handleMouseDown));
        mouseUpMonitor_ = EventMonitor::universal(events, eventMaskBit(EventType::leftMouseUp),
                                                  whileEnabled(&HIDEventManager::handleMouseUp));
        mouseDraggedMonitor_ = EventMonitor::universal(events, eventMaskBit(EventType::leftMouseDragged),
                                                       whileEnabled(&HIDEventManager::handleMouseDragged));
        scrollWheelMonitor_ = EventMonitor::universal(events, eventMaskBit(EventType::scrollWheel),
                                                      whileEnabled(&HIDEventManager::handleScrollWheel));
    }
    return {&*mouseDownMonitor_, &*mouseUpMonitor_, &*mouseDraggedMonitor_, &*scrollWheelMonitor_};
}

EventTap& HIDEventManager::mouseMovedTap() {
    // Built on first use. The handler has no isEnabled_ test of its own as the monitors' handlers
    // have; setEnabled stops the tap instead.
    if (!mouseMovedTap_) {
        // Listen-only: hover and tooltips read the moves from here.
        mouseMovedTap_ = std::make_unique<EventTap>(
            platform_.events(), "mouseMovedTap", std::vector<EventType>{EventType::mouseMoved}, EventTapLocation::hidEventTap(),
            EventTapPlacement::tailAppend, EventTapOptions::listenOnly,
            [this](const Event& event, EventTap&) -> std::optional<Event> {
                handleMouseMoved(event);
                return event;
            });
    }
    return *mouseMovedTap_;
}

void HIDEventManager::setEnabled(bool enabled) {
    if (isEnabled_ == enabled) return;
    isEnabled_ = enabled;
    if (enabled) {
        for (EventMonitorProtocol* monitor : allMonitors()) monitor->start();
        // Moves are watched only while some setting needs them, as they come far more often than
        // clicks.
        if (isStarted_ && needsMouseMovedTap()) mouseMovedTap().start();
        return;
    }
    for (EventMonitorProtocol* monitor : allMonitors()) monitor->stop();
    // Reads the member rather than calling mouseMovedTap(), which would build a tap just to stop
    // it.
    if (mouseMovedTap_) mouseMovedTap_->stop();
    // With the display forgotten, the first click after the monitors return counts as a change of
    // display if a menu bar is active, and handleMouseDown applies the sections' desired states
    // again.
    lastMouseScreenID_.reset();
    lastActiveMenuBarDisplayID_.reset();
}

void HIDEventManager::disable() {
    requireMainActor();
    // Only the first of several nested calls stops the monitors. After two calls to disable(), one
    // enable() leaves the count at 1 and the monitors off; the second brings them back. The
    // timestamp is renewed by each call, so the health check measures silence from the latest one.
    if (disableCount_ == 0) setEnabled(false);
    ++disableCount_;
    lastStopTimestamp_ = ContinuousClock::now();
    cancelHover();
    disarmShowOnClickGuard();
    hideMenuBarTooltip();
}

void HIDEventManager::enable() {
    requireMainActor();
    // The count never goes below zero, so a call without a matching disable() still switches the
    // monitors on; start() relies on this.
    if (disableCount_ > 0) --disableCount_;
    if (disableCount_ != 0) return;
    setEnabled(true);
    lastStopTimestamp_.reset();
}

// Hover, tooltips and a display configured to show hidden items at all times each need the
// pointer's moves; one of them is enough.
bool HIDEventManager::needsMouseMovedTap() const {
    if (!isStarted_) return false;
    AppSettings& settings = this->settings();
    if (settings.general().showOnHover.get() || settings.advanced().showMenuBarTooltips.get()) return true;
    const auto configurations = settings.displaySettings().configurations();
    return std::ranges::any_of(configurations,
                               [](const auto& entry) { return entry.second.alwaysShowHiddenItems; });
}

void HIDEventManager::start() {
    requireMainActor();
    // Must be set before enable(): setEnabled asks needsMouseMovedTap(), which answers false until
    // the manager has started, and the tap would stay off.
    isStarted_ = true;
    enable();
    SubscriptionSet subscriptions;
    observeItemCache();
    observeControlItems(subscriptions);
    subscriptions.add(platform_.screens().parameterChanges() |
                      sink([this](const ScreenParametersChange&) { resetAfterScreenChange(); }));
    observeHoverSettings();
    cancellables_ = std::move(subscriptions);
    // The cache observer speaks only on a change, so the first list is built here by hand.
    updateWindowBounds(items_.itemCache.get());
    healthCheckTimer_ = timerPublisher(kHealthCheckInterval, RunLoop::main()) |
                        sink([this](ContinuousInstant) { performHealthCheck(); });
}

void HIDEventManager::observeItemCache() {
    // The property tells only of values that differ from the one before.
    itemCacheObservation_ = items_.itemCache.observe([this] { updateWindowBounds(items_.itemCache.get()); });
}

// The dividers' windows change size and place with their state; their frames are read again once the states
// have stopped changing.
void HIDEventManager::observeControlItems(SubscriptionSet& subscriptions) {
    MenuBarManager* const bar = menuBar();
    if (!bar) return;
    for (const auto& section : bar->sections()) {
        subscriptions.add(section->controlItem().state.observe(
            [this](const ControlItem::HidingState&) { controlItemStateChanges_.send({}); }));
    }
    // Each state change starts the quiet period again: changes at 0, 50 and 120 ms lead to one
    // reading at about 320 ms.
    subscriptions.add(controlItemStateChanges_.publisher() | debounce(kControlItemQuietPeriod, RunLoop::main()) |
                      sink([this](std::monostate) { refreshWindowBounds(); }));
}

// Frames from the old screen arrangement would give false hits, so the list is emptied. It stays
// empty until the item cache or a divider's state next changes; meanwhile handleMouseDragged can
// still find an item through the live frames.
void HIDEventManager::resetAfterScreenChange() {
    ScreenGeometry::invalidateMenuBarHeightCache();
    ScreenGeometry::pruneDisplayCaches();
    storeWindowBounds({});
}

std::vector<WindowID> HIDEventManager::onScreenItemWindows() const {
    return bridging_.getMenuBarWindowList(kOnScreenItemWindows);
}

std::vector<HIDEventManager::WindowBounds> HIDEventManager::liveItemWindowBounds() const {
    std::vector<WindowBounds> bounds;
    for (const WindowID window : onScreenItemWindows()) {
        // A window may vanish between the listing and this question; without a frame it is left
        // out.
        const auto frame = bridging_.cgsGetScreenRectForWindow(window);
        if (frame && isItemSized(*frame)) bounds.push_back({window, *frame});
    }
    return bounds;
}

// Asks the window server about every listed window, so handleMouseDragged turns to it only after
// the stored frames give no hit.
bool HIDEventManager::isOverLiveItemWindow(Point pointer) const {
    return std::ranges::any_of(liveItemWindowBounds(),
                               [&](const WindowBounds& entry) { return entry.bounds.contains(pointer); });
}

void HIDEventManager::updateWindowBounds(const ItemCache& cache) {
    requireMainActor();
    std::vector<WindowBounds> bounds = liveItemWindowBounds();
    std::unordered_set<WindowID> listed;
    for (const WindowBounds& entry : bounds) listed.insert(entry.windowID);
    for (const MenuBarItem& item : cache.managedItems()) {
        // Live frames take precedence. The cache only adds items it holds to be on screen that the
        // live list lacks, and no window is entered twice.
        if (item.isOnScreen && !listed.contains(item.windowID) && isItemSized(item.bounds)) {
            bounds.push_back({item.windowID, item.bounds});
        }
    }
    storeWindowBounds(std::move(bounds));
}

// Uses live frames alone, so entries that came only from the cache drop out until the cache next
// changes.
void HIDEventManager::refreshWindowBounds() {
    requireMainActor();
    storeWindowBounds(liveItemWindowBounds());
}

void HIDEventManager::storeWindowBounds(std::vector<WindowBounds> bounds) { windowBounds_ = std::move(bounds); }

// Returns a copy, which a caller can go on reading after the stored list has been replaced.
std::vector<HIDEventManager::WindowBounds> HIDEventManager::windowBounds() const { return windowBounds_; }

bool HIDEventManager::isMouseOverMenuBarItemWindow() const {
    const auto pointer = MenuBarHitTests::pointerLocation();
    if (!pointer) return false;
    // The stored frames narrow the search and the window server confirms the hit, so a window that
    // has moved away since the last reading does not count. One that has moved under the pointer
    // since then is missed here.
    return std::ranges::any_of(windowBounds(), [&](const WindowBounds& entry) {
        if (!entry.bounds.contains(*pointer)) return false;
        const auto current = bridging_.cgsGetScreenRectForWindow(entry.windowID);
        return current && current->contains(*pointer);
    });
}

void HIDEventManager::performHealthCheck() {
    requireMainActor();
    if (!isEnabled_ && disableCount_ > 0 && lastStopTimestamp_) {
        const Duration silenced = ContinuousClock::now() - *lastStopTimestamp_;
        // With a check every 30 seconds, recovery comes some 30 to 60 seconds after the last
        // disable(). If that call falls 10 seconds after a check, the next check sees 20 seconds
        // and waits, and the one after sees 50 and steps in. A late enable() then finds the count
        // at zero and changes nothing.
        if (silenced > kLongestSilence) {
            log_.error("Event manager stuck in disabled state for " + durationDescription(silenced) +
                       " with disableCount=" + std::to_string(disableCount_) + ", forcing recovery");
            disableCount_ = 0;
            setEnabled(true);
            lastStopTimestamp_.reset();
        }
    }
    if (!isEnabled_) return;
    for (EventMonitorProtocol* monitor : allMonitors()) static_cast<void>(monitor->restartIfNeeded());
    if (!needsMouseMovedTap()) return;
    EventTap& tap = mouseMovedTap();
    // A tap that cannot be made valid is left for the next check, and one already running needs
    // nothing.
    if (!tap.ensureValid() || tap.isEnabled()) return;
    log_.warning("mouseMovedTap was valid but not enabled, re-enabling");
    tap.start();
}

void HIDEventManager::handleMouseDragged(const Event& event) {
    requireMainActor();
    if (!isStarted_) return;
    if (!ScreenGeometry::screenWithActiveMenuBar() && !platform_.screens().mainScreen()) return;
    // Once a drag is noted, later drag events end here, so the steps below run once per drag.
    if (isDraggingMenuBarItem.get() || !hasAll(event.flags(), EventFlags::command)) return;
    // The stored frames may be out of date or empty after a screen change, so a miss is checked
    // against the live ones before the drag is dismissed.
    if (!isMouseOverMenuBarItemWindow()) {
        const auto pointer = MenuBarHitTests::pointerLocation();
        if (!pointer || !isOverLiveItemWindow(*pointer)) return;
    }
    isDraggingMenuBarItem.set(true);
    if (!settings().advanced().showAllSectionsOnUserDrag.get()) return;
    if (MenuBarManager* const bar = menuBar()) {
        // Sets the dividers' states directly, leaving the sections' own desired states for
        // recacheAfterDrag to bring back.
        for (const auto& section : bar->sections()) section->controlItem().state.set(ControlItem::HidingState::showSection);
    }
}

void HIDEventManager::handleMouseUp(const Event&) {
    requireMainActor();
    if (!isDraggingMenuBarItem.get()) return;
    // Cleared before the isStarted_ test, so the flag cannot outlast the drag and block the next
    // one.
    isDraggingMenuBarItem.set(false);
    if (!isStarted_) return;
    items_.moves().recordUserMove();
    items_.forgetPendingLayoutDivergence();
    items_.recordBulkApplyOutcome(0, false);
    // The pass runs as later work because the handler must return while the drop settles.
    laterWork_.add(startTask(RunLoop::main(), recacheAfterDrag()));
}

// The person's drop settles the bar; the pass reads where the item went while every section still shows. Then
// the drag's show ends: each section goes back to the state it was in, or the sections would show while counting
// as hidden, which no hide could end and every later pass would read as a divider on its way.
Task<void> HIDEventManager::recacheAfterDrag() {
    auto waiting = sleepUnlessCancelled(kRecacheAfterDrag);
    co_await std::move(waiting);
    // The wait can also end through cancellation, and then no cache pass may begin.
    if (isTaskCancelled()) co_return;
    auto pass = items_.cacheItemsRegardless(std::nullopt, {.skipRecentMoveCheck = true, .resolveSourcePID = true});
    co_await std::move(pass);
    // A new drag may have begun during the pass. Its sections must stay shown, and its own
    // mouse-up schedules the next restoration.
    if (!isTaskCancelled() && !isDraggingMenuBarItem.get()) applyEverySectionsDesiredState(std::nullopt);
}

}  // namespace vell
