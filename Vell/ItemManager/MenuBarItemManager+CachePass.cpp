/*
 * Runs one pass over the menu bar items: reads them, finds the divider items, lets automatic moves
 * happen, and otherwise sorts the items into sections and publishes the new cache. The entry
 * points lead through cacheItemsRegardless to runCachePass, where a gate lets one pass in at a
 * time and turns others away instead of queueing them. A pass that stops early leaves the cache
 * and its stored window IDs as they were, so a window change is still seen by the next
 * cacheItemsIfNeeded. Only that check honours the backoff after failed divider lookups.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/App/AppState.h"
#include "Vell/ItemManager/CacheActor.h"
#include "Vell/ItemManager/CacheContext.h"
#include "Vell/ItemManager/CacheGate.h"
#include "Vell/ItemManager/ControlItemPair.h"
#include "Vell/ItemManager/MenuBarItemMovePolicy.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vell {

namespace {

constexpr Duration kRecentMoveWindow = std::chrono::seconds(1);
constexpr MenuBarWindowListOption kActiveSpaceItems = MenuBarWindowListOption::activeSpace;

std::string_view text(bool value) { return value ? "true" : "false"; }

std::string optionsDescription(const CacheOptions& options) {
    return std::string("skipRecentMoveCheck=") + std::string(text(options.skipRecentMoveCheck)) +
           ", resolveSourcePID=" + std::string(text(options.resolveSourcePID)) +
           ", reuseCachedIdentities=" + std::string(text(options.reuseCachedIdentities)) +
           ", skipSavedLayoutApply=" + std::string(text(options.skipSavedLayoutApply)) +
           ", suppressAutomaticMoves=" + std::string(text(options.suppressAutomaticMoves)) +
           ", suppressSavedOrderPersistence=" + std::string(text(options.suppressSavedOrderPersistence)) +
           ", bypassSavedLayoutCooldown=" + std::string(text(options.bypassSavedLayoutCooldown)) +
           ", forcePersistSavedOrder=" + std::string(text(options.forcePersistSavedOrder));
}

// Holds the cache gate for one pass and gives it back however the pass ends.
class GateHold {
public:
    explicit GateHold(CacheGate& gate) : gate_(gate) {}
    ~GateHold() { gate_.leave(); }
    GateHold(const GateHold&) = delete;
    GateHold& operator=(const GateHold&) = delete;

private:
    CacheGate& gate_;
};

// Resumes a background waiter once the pass ends, however it ends.
class WaiterResumption {
public:
    WaiterResumption(MenuBarItemManager& manager, std::optional<std::int64_t> token)
        : manager_(manager), token_(token) {}
    ~WaiterResumption() {
        if (token_) manager_.resumeBackgroundCacheWaiter(*token_);
    }
    WaiterResumption(const WaiterResumption&) = delete;
    WaiterResumption& operator=(const WaiterResumption&) = delete;

private:
    MenuBarItemManager& manager_;
    const std::optional<std::int64_t> token_;
};

std::unordered_set<MenuBarItemTag> tagsOf(const std::vector<MenuBarItem>& items) {
    std::unordered_set<MenuBarItemTag> tags;
    for (const MenuBarItem& item : items) tags.insert(item.tag);
    return tags;
}

// After more than 2 failed lookups in a row: 6 s doubled per further failure, at most 6 times, at most 60 s.
Duration controlItemLookupBackoff(std::int64_t failureStreak) {
    // Needs a streak of at least 3, which the one caller ensures: 3 gives 0 doublings and 6 s, 5
    // gives 24 s, 6 gives 48 s, and 7 would give 96 s but is cut to 60 s.
    const auto doublings = std::min<std::int64_t>(failureStreak - 3, 6);
    const auto backoff = std::chrono::duration<double>(6.0 * std::pow(2.0, static_cast<double>(doublings)));
    return std::chrono::duration_cast<Duration>(std::min(backoff, std::chrono::duration<double>(60.0)));
}

}  // namespace

Task<void> MenuBarItemManager::cacheItemsRegardless(std::optional<std::vector<WindowID>> currentItemWindowIDs,
                                                    CacheOptions options,
                                                    std::optional<std::int64_t> backgroundWaiterToken) {
    log_.debug("cacheItemsRegardless: entering (" + optionsDescription(options) + ")");
    // Set up before the pass so that the waiter is resumed even when the pass is skipped for a
    // recent move, a drag or a busy gate.
    const WaiterResumption resumption(*this, backgroundWaiterToken);
    co_await runCachePass(std::move(currentItemWindowIDs), options);
}

Task<void> MenuBarItemManager::runCachePass(std::optional<std::vector<WindowID>> currentItemWindowIDs,
                                            CacheOptions options) {
    if (!options.skipRecentMoveCheck && hasRecentMoveOperation(kRecentMoveWindow)) {
        log_.debug("Skipping menu bar item cache due to recent item movement");
        co_return;
    }
    if (const AppState* state = appState.get(); state && state->isDraggingMenuBarItem.get()) {
        log_.debug("Skipping menu bar item cache: user is cmd-dragging");
        co_return;
    }
    if (!cacheGate->tryEnter()) {
        log_.debug("cacheItemsRegardless: serial cache operation already in progress, skipping");
        co_return;
    }
    // Made only after tryEnter succeeded; any earlier, a pass turned away would give back the gate
    // another pass still holds.
    const GateHold hold(*cacheGate);
    // Settled before the enumeration suspends. Windows that appear meanwhile are missing from this
    // list, so once it is stored the next cacheItemsIfNeeded finds a difference and runs again.
    const std::vector<WindowID> windowIDs = currentItemWindowIDs ? std::move(*currentItemWindowIDs)
                                                                 : this->currentItemWindowIDs();
    const DisplayID display = Bridging::bound().getActiveMenuBarDisplayID();
    auto snapshot = co_await MenuBarItem::getMenuBarItems(display, kActiveSpaceItems, options.resolveSourcePID);
    pruneOperationTimeouts(tagsOf(snapshot.items));
    pruneOwnWindows(snapshot.items);
    if (!options.suppressAutomaticMoves) checkControlCenterRelaunch();
    const auto dividers = controlItemPair(snapshot.items);
    if (!dividers) {
        // The last good cache stays; the next trigger tries again, backing off after repeated failures.
        controlItemLookupFailureStreak.set(controlItemLookupFailureStreak.get() + 1);
        lastControlItemLookupFailureAt.set(ContinuousClock::now());
        log_.warning("cacheItemsRegardless: control items not found, keeping the last cache");
        co_return;
    }
    // A pair that is not authoritative lets the pass go on but leaves the streak standing, so the
    // next failure adds to it.
    if (dividers->isAuthoritative()) controlItemLookupFailureStreak.set(0);
    // When either step returns true the pass ends unpublished; the bounds in the snapshot were
    // read before that step and may no longer hold.
    if (!options.suppressAutomaticMoves && co_await didMoveControlItems(*dividers, windowIDs)) co_return;
    if (!options.suppressAutomaticMoves && co_await didRelocateItems(snapshot.items, *dividers, windowIDs)) co_return;
    CacheContext context(*dividers, display);
    for (MenuBarItem& item : snapshot.items) {
        // Items are moved out of the snapshot, which must not be read after this loop; one whose
        // bounds give no section is left out of the cache.
        if (const auto section = context.section(item.bounds)) context.cache.storage[*section].push_back(std::move(item));
    }
    // Stored before the cache is set, so whoever reacts to the new cache finds the window IDs that
    // belong to it; the cycle count rises only after both.
    cacheActor->cachedItemWindowIDs = windowIDs;
    itemCache.set(std::move(context.cache));
    completedCacheCycles.set(completedCacheCycles.get() + 1);
    if (!options.suppressAutomaticMoves) countCollapsedHiddenSection(context, *dividers);
    // Must follow itemCache.set, as the order is built from the published cache.
    if (!options.suppressSavedOrderPersistence) saveSectionOrder();
}

Task<void> MenuBarItemManager::cacheItemsIfNeeded() {
    const std::vector<WindowID> current = currentItemWindowIDs();
    // A reference to the list that a pass replaces, so it is read here only before the await.
    const std::vector<WindowID>& cached = cacheActor->cachedItemWindowIDs;
    if (current.empty() && !cached.empty()) {
        log_.debug("cacheItemsIfNeeded: ignoring empty window ID reading against " + std::to_string(cached.size()) +
                   " cached, likely a Space switch");
        co_return;
    }
    // The comparison heeds order, so the same windows in another order also start a pass.
    if (current == cached || isInControlItemLookupBackoff()) co_return;
    log_.debug("cacheItemsIfNeeded: window IDs changed (" + std::to_string(cached.size()) + " cached vs " +
               std::to_string(current.size()) + " current), triggering recache");
    co_await cacheItemsRegardless(current, CacheOptions{.resolveSourcePID = true});
}

void MenuBarItemManager::startFullPass(CacheOptions options) {
    startTask(RunLoop::main(), fullPassWhileAlive(alive_, *this, options)).detach();
}

Task<void> MenuBarItemManager::fullPassWhileAlive(std::weak_ptr<const bool> alive, MenuBarItemManager& manager,
                                                  CacheOptions options) {
    // The weak pointer is copied into the coroutine frame, so this can be asked even if the
    // manager is gone before the detached task starts; `manager` must not be touched ahead of it.
    if (alive.expired()) co_return;
    co_await manager.cacheItemsRegardless(std::nullopt, options);
}

std::vector<WindowID> MenuBarItemManager::currentItemWindowIDs() const {
    std::vector<WindowID> windowIDs;
    for (const WindowInfo& window : MenuBarItem::getMenuBarItemWindows(std::nullopt, kActiveSpaceItems)) {
        // Windows already in cachedCloneWindowIDs are left out, so their coming and going does not
        // look like a change to cacheItemsIfNeeded.
        if (!cacheActor->cachedCloneWindowIDs.contains(window.windowID)) windowIDs.push_back(window.windowID);
    }
    return windowIDs;
}

bool MenuBarItemManager::isInControlItemLookupBackoff() const {
    const std::int64_t streak = controlItemLookupFailureStreak.get();
    const auto lastFailure = lastControlItemLookupFailureAt.get();
    if (streak <= 2 || !lastFailure) return false;
    return ContinuousClock::now() - *lastFailure < controlItemLookupBackoff(streak);
}

bool MenuBarItemManager::hasRecentMoveOperation(Duration duration) const {
    const auto lastMove = lastMoveOperationTimestamp.get();
    return lastMove && ContinuousClock::now() - *lastMove <= duration;
}

bool MenuBarItemManager::hasMonotonicTrend(const std::vector<double>& values, std::int64_t steps) {
    return isRetreating(values, steps);
}

}  // namespace vell
