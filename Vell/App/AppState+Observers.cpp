/*
 * Wires system events to application state, all from configureCancellables. Subscriptions and
 * tasks hold the state weakly and lock it when a value arrives, so waiting for an event does not
 * keep it alive. Some observers feed others: the frontmost flag and the settings flag land in the
 * navigation state, and the picture refresh runs only when both are true. Screen changes are
 * judged by comparing the present count with the last one recorded, which is updated only after
 * the caches have been refreshed.
 */
#include "Vell/App/AppState.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/CombineLatest.h"
#include "Platform/Concurrency/Delay.h"
#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RemoveDuplicates.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/SwitchToLatest.h"
#include "Platform/Concurrency/Throttle.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Events/EventConstants.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/App/ActiveSpace.h"
#include "Vell/Foundation/NotificationTask.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Input/EventMonitor.h"

#include <unistd.h>

#include <chrono>

// The observers that keep the application state in step with the system: the active Space, whether Vell is
// frontmost, the settings window, the drag flag, the pictures while the settings window is in front, and the
// number of screens.

namespace vell {

namespace {

using namespace std::chrono_literals;
using Signal = std::monostate;

constexpr Duration kMouseDownThrottle = 150ms;
// A click that switches Spaces shows in the active Space a moment after it lands.
constexpr Duration kMouseDownEcho = 100ms;
constexpr Duration kSettingsVisibilityThrottle = 100ms;
constexpr Duration kFirstFillDelay = 1s;
constexpr Duration kScreenChangeQuietPeriod = 500ms;
constexpr Duration kDisplaySettlingMaxDuration = 60s;
// Above this many pictures a refresh says how the cache stands.
constexpr std::size_t kCacheStatusImageCount = 15;

const std::vector<MenuBarSectionName> kAllSections(kAllMenuBarSectionNames.begin(), kAllMenuBarSectionNames.end());

const DiagLog& appStateLog() {
    static const DiagLog log("AppState");
    return log;
}

// Drops the value, so that sources of different types can be merged where only the moment matters.
const auto toSignal = map([](const auto&) { return Signal{}; });

// Every value at once and again `after` later, from one subscription to the source.
Publisher<Signal> withEcho(Publisher<Signal> source, Duration after) {
    return Publisher<Signal>([source = std::move(source), after](Receiver<Signal> downstream) {
        // Made anew for each subscriber, so echoes are not shared between subscribers.
        const auto echoes = std::make_shared<PassthroughSubject<Signal>>();
        SubscriptionSet subscriptions;
        // Connected before the source, so that a value the source sends while being subscribed to
        // is echoed too. Both subscriptions sit in one set, and dropping the returned subscription
        // ends the echo along with the source.
        subscriptions.add(echoes->publisher() | delay(after, RunLoop::main()) | sink(downstream));
        subscriptions.add(source.sink([echoes, downstream](Signal signal) {
            downstream(signal);
            echoes->send(signal);
        }));
        return std::move(subscriptions).asSubscription();
    });
}

// The person's left clicks, in Vell and elsewhere, at most one per throttle interval, each echoed.
Publisher<Signal> leftMouseDownSignals(EventSystem& eventSystem) {
    const EventMonitor::EventPublisher events(eventSystem, eventMaskBit(EventType::leftMouseDown),
                                              EventMonitor::Scope::universal);
    const Publisher<Event> clicks([events](Receiver<Event> receiver) { return events.sink(std::move(receiver)); });
    // The throttle must come before the echo. A click passed on at 0 ms is echoed at 100 ms; a
    // throttle of 150 ms placed after the echo would still be in the same interval and would hold
    // that echo back.
    return withEcho(clicks | throttle(kMouseDownThrottle, RunLoop::main(), ThrottleKeeps::latest) | toSignal,
                    kMouseDownEcho);
}

// The window server is captured by reference and must outlive the returned subscription.
Subscription observeActiveSpace(std::weak_ptr<AppState> weakState, Workspace& workspace, WindowServer& windowServer,
                                EventSystem& events) {
    const Publisher<Signal> spaceChanges =
        workspace.notifications() | filter([](const WorkspaceNotification& notification) {
            return notification.kind == WorkspaceNotificationKind::activeSpaceDidChange;
        }) |
        toSignal;
    // The three sources only say that the Space may have changed; the window server is asked each
    // time which one is active. Duplicates are dropped by ID, so the fuller Space information is
    // gathered only for a real change, and a click with its echo on the same Space sets nothing.
    return merge(spaceChanges, workspace.frontmostApplicationChanges() | toSignal, leftMouseDownSignals(events)) |
           map([&windowServer](Signal) { return windowServer.getActiveSpace(); }) | removeDuplicates() |
           sink([weakState, &windowServer](SpaceID space) {
               if (const auto state = weakState.lock()) state->activeSpace.set(spaceInfo(windowServer, space));
           });
}

Subscription observeFrontmostApplication(std::weak_ptr<AppState> weakState, Workspace& workspace) {
    const std::optional<ProcessID> own = processOf(workspace.runningApplication(::getpid()));
    // Compares process IDs and passes on only changes of the answer, so switching between two
    // other applications does not touch the flag.
    return workspace.frontmostApplicationChanges() | receiveOn(RunLoop::main()) |
           map([own](const std::optional<RunningApplication>& frontmost) { return processOf(frontmost) == own; }) |
           removeDuplicates() | sink([weakState](bool isFrontmost) {
               if (const auto state = weakState.lock()) state->navigationState().isAppFrontmost.set(isFrontmost);
           });
}

std::shared_ptr<AppWindow> settingsWindowAmong(const std::vector<std::shared_ptr<AppWindow>>& windows) {
    for (const auto& window : windows) {
        if (window->identifier() == rawValue(ZelWindowIdentifier::settings)) return window;
    }
    return nullptr;
}

// The window's visibility, then false once the window is gone: a released window shows nothing.
Publisher<bool> visibilityUntilReleased(const std::shared_ptr<AppWindow>& window) {
    return merge(window->isVisible.publisher(), window->isVisible.ended() | map([](std::monostate) { return false; }));
}

// Whether the latest settings window is visible, at most one value per throttle interval.
Publisher<bool> settingsWindowVisibility() {
    // A window list without a settings window is filtered out rather than reported as hidden; the
    // false comes from the end of the window followed so far. A newer settings window replaces the
    // older one in switchToLatest. Duplicates are dropped after the throttle: a window hidden and
    // shown again within one 100 ms interval comes out as true twice, and the second is not
    // handled again.
    return Application::shared().windows.publisher() | map(settingsWindowAmong) |
           filter([](const std::shared_ptr<AppWindow>& window) { return window != nullptr; }) |
           map(visibilityUntilReleased) |
           switchToLatest() | throttle(kSettingsVisibilityThrottle, RunLoop::main(), ThrottleKeeps::latest) |
           removeDuplicates();
}

void setSettingsWindowOpen(AppState& state, bool open) {
    // Changes a local set and stores it whole. Adding an entry already present or erasing an
    // absent one leaves the contents as they were.
    auto windows = state.openWindows.get();
    if (open) {
        windows.insert(ZelWindowIdentifier::settings);
    } else {
        windows.erase(ZelWindowIdentifier::settings);
    }
    state.openWindows.set(std::move(windows));
}

// A shown settings window starts the updater and the onboarding once the person has answered the update
// consent, and asks for it otherwise; a hidden one hands the front back to the application before Vell.
void handleSettingsWindowVisibility(AppState& state, UserDefaults& defaults, Workspace& workspace, bool visible) {
    // Set before the early returns below, because the picture refresh depends on this flag whether
    // or not the consent has been given.
    state.navigationState().isSettingsPresented.set(visible);
    setSettingsWindowOpen(state, visible);
    if (!visible) {
        // Undoes the regular policy that openSettingsWindow asks for, so Vell leaves the Dock
        // again once its settings are closed.
        workspace.setActivationPolicy(ActivationPolicy::accessory);
        workspace.deactivate();
        return;
    }
    if (!Defaults::isOn(Defaults::Key::hasSeenUpdateConsent, defaults)) {
        state.isUpdateConsentPresented.set(true);
        return;
    }
    state.updatesManager().startUpdater();
    state.showOnboardingIfNeeded();
}

// Runs until the sequence ends or the state is gone. The state is locked only after a value has
// arrived and released at the end of each round, so the wait itself does not hold it.
Task<void> followDragFlag(std::weak_ptr<AppState> weakState, AsyncValues<bool> values) {
    for (;;) {
        auto next = values.next();
        const std::optional<bool> dragging = co_await std::move(next);
        const auto state = weakState.lock();
        if (!dragging || !state) co_return;
        state->isDraggingMenuBarItem.set(*dragging);
    }
}

// With 15 pictures nothing is logged; with 16 the status is.
void logCacheStatusIfLarge(const MenuBarItemImageCache& cache) {
    if (cache.images.get().size() > kCacheStatusImageCount) cache.logCacheStatus("Periodic update");
}

// Holds the state through each refresh, so the cache it refreshes stays, but not while it waits for the next
// pair: the state owns this task, and a task holding its owner throughout would keep both alive for good.
Task<void> refreshImagesWhileSettingsInFront(std::weak_ptr<AppState> weakState) {
    std::shared_ptr<AppState> state = weakState.lock();
    if (!state) co_return;
    // Nothing is ever sent through this subject, so the publisher taken from it gives the sequence
    // no signal.
    const PassthroughSubject<std::monostate> never;
    const AppNavigationState& navigation = state->navigationState();
    const AsyncValues<std::pair<bool, bool>> pairs(
        combineLatest(navigation.isAppFrontmost.publisher(), navigation.isSettingsPresented.publisher()),
        never.publisher());
    // Released before the first wait; the pairs were built from the publishers above, and the loop
    // locks the state again when it needs it.
    state.reset();
    try {
        for (;;) {
            auto next = pairs.next();
            const auto pair = co_await std::move(next);
            if (!pair) co_return;
            // Both flags must be true. A pair such as (true, false), with Vell in front but its
            // settings closed, only leads back to the wait, and the state is not locked for it.
            if (!pair->first || !pair->second) continue;
            state = weakState.lock();
            if (!state) co_return;
            auto refreshing = state->imageCache().forceUpdateCache(kAllSections, std::nullopt);
            co_await std::move(refreshing);
            logCacheStatusIfLarge(state->imageCache());
            // Must happen in every round, or the next wait would hold the state that owns this
            // task.
            state.reset();
        }
    } catch (const CancellationError&) {
    }
}

// Fills the pictures of all sections once, a second after the observers are set up and whether or
// not the settings window is open; the refresh above covers only the time when it is in front.
Task<void> fillImagesFirst(std::weak_ptr<AppState> weakState) {
    co_await sleepUnlessCancelled(kFirstFillDelay);
    auto state = weakState.lock();
    if (!state) co_return;
    MenuBarItemImageCache& cache = state->imageCache();
    state.reset();
    auto filling = cache.forceUpdateCache(kAllSections, std::nullopt);
    co_await std::move(filling);
    if (weakState.lock()) logCacheStatusIfLarge(cache);
}

// Signed, to compare directly with the last known count.
std::int64_t screenCount(Screens& screens) { return static_cast<std::int64_t>(screens.screens().size()); }

// A full item-cache pass over what the settling period starts to wait for; false when the state went meanwhile.
Task<bool> refreshItemCache(std::weak_ptr<AppState> weakState, std::string_view reason) {
    auto state = weakState.lock();
    if (!state) co_return false;
    MenuBarItemManager& itemManager = state->itemManager();
    state.reset();
    // Settling is started before the caching pass, so the pass already runs within it.
    itemManager.startSettling(reason, {}, kDisplaySettlingMaxDuration);
    auto caching = itemManager.cacheItemsRegardless(std::nullopt, {.skipRecentMoveCheck = true, .resolveSourcePID = true});
    co_await std::move(caching);
    co_return !weakState.expired();
}

// Refreshes the item cache first, then cleans up the pictures and fills them again for all
// sections.
Task<void> handleDisplayDisconnect(std::weak_ptr<AppState> weakState, std::int64_t count) {
    appStateLog().info("Display disconnected: refresh item cache + cleanup image cache");
    auto refreshing = refreshItemCache(weakState, "displayDisconnect");
    if (!co_await std::move(refreshing)) co_return;
    MenuBarItemImageCache& cache = weakState.lock()->imageCache();
    cache.manualCleanup();
    auto filling = cache.forceUpdateCache(kAllSections, std::nullopt);
    co_await std::move(filling);
    const auto state = weakState.lock();
    if (!state) co_return;
    appStateLog().info("Cache refresh complete after display disconnect");
    // Recorded last, so until the refresh is done the state still shows the old count: with 2
    // screens known and 1 left, it changes to 1 only here.
    state->lastKnownScreenCount.set(count);
}

// Unlike a disconnect, this refreshes only the items and leaves the pictures alone.
Task<void> handleDisplayConnect(std::weak_ptr<AppState> weakState, std::int64_t count) {
    appStateLog().info("Display connected: refresh item cache");
    auto refreshing = refreshItemCache(weakState, "displayConnect");
    if (!co_await std::move(refreshing)) co_return;
    appStateLog().info("Item cache refreshed after display connect");
    weakState.lock()->lastKnownScreenCount.set(count);
}

Task<void> handleScreenParametersChange(std::weak_ptr<AppState> weakState, Screens& screens) {
    // This local lives until the coroutine ends, so the state stays alive across the awaits below,
    // and the handlers can still lock their weak pointers after their own waits.
    const auto state = weakState.lock();
    if (!state) co_return;
    // Counted when the handling runs, not when the notice came. With 2 screens known, 1 is a
    // disconnect and 3 a connect; 2, as after a mere change of resolution or a screen that went
    // and came back, does nothing.
    const std::int64_t count = screenCount(screens);
    const std::int64_t known = state->lastKnownScreenCount.get();
    if (count < known) {
        auto handling = handleDisplayDisconnect(weakState, count);
        co_await std::move(handling);
    } else if (count > known) {
        auto handling = handleDisplayConnect(weakState, count);
        co_await std::move(handling);
    }
}

}  // namespace

void AppState::configureCancellables() {
    // Needs the state to be owned by a shared_ptr already; otherwise the weak pointer is empty and
    // the observers do nothing.
    const std::weak_ptr<AppState> weakState = weak_from_this();
    Workspace& workspace = platform_.workspace();
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(observeActiveSpace(weakState, workspace, platform_.windowServer(), platform_.events()));
    subscriptions.push_back(observeFrontmostApplication(weakState, workspace));
    subscriptions.push_back(settingsWindowVisibility() | sink([weakState, &workspace](bool visible) {
                                if (const auto state = weakState.lock()) {
                                    handleSettingsWindowVisibility(*state, state->defaults_, workspace, visible);
                                }
                            }));
    // Replaces any earlier subscriptions, which are dropped only now that the new ones exist.
    cancellables_ = std::move(subscriptions);

    hidEventManagerObservationTask_ =
        startTask(RunLoop::main(), followDragFlag(weakState, hidEventManager_.isDraggingMenuBarItem.values()));
    navigationStateObservationTask_ = startTask(RunLoop::main(), refreshImagesWhileSettingsInFront(weakState));
    // Detached, as it runs once and ends by itself if the state is gone after the delay.
    startTask(RunLoop::main(), fillImagesFirst(weakState)).detach();
    Screens& screens = platform_.screens();
    screenParametersObservationTask_ =
        notificationTask(screens.parameterChanges(), kScreenChangeQuietPeriod,
                         [weakState, &screens] { return handleScreenParametersChange(weakState, screens); });
}

}  // namespace vell
