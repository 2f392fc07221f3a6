/*
 * Runs one cache pass from its entry checks to its settlement. cacheItemsRegardless turns away
 * calls that come during or just after a move, enters the gate, and records the starting state in
 * a CachePassState. runCachePass then takes that state through enumeration, pruning, the divider
 * lookup, relocation and publication, and a stage before publication can end the pass early. The
 * state lives in the frame of cacheItemsRegardless and is handed on by reference, so no stage may
 * use it after that coroutine ends. Since the manager can go away during a suspension, its members
 * are touched again only after a check.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Shared/Diagnostics/BoolDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace vell {

namespace {

constexpr Duration kRecentMoveWindow = std::chrono::seconds(1);
constexpr MenuBarWindowListOption kActiveSpaceItems = MenuBarWindowListOption::activeSpace;

std::string enteringLine(const CacheOptions& options, bool hasCurrentItemWindowIDs) {
    return std::string("cacheItemsRegardless: entering (skipRecentMoveCheck=") +
           boolDescription(options.skipRecentMoveCheck) +
           ", hasCurrentItemWindowIDs=" + boolDescription(hasCurrentItemWindowIDs) +
           ", resolveSourcePID=" + boolDescription(options.resolveSourcePID) +
           ", reuseCachedIdentities=" + boolDescription(options.reuseCachedIdentities) +
           ", skipSavedLayoutApply=" + boolDescription(options.skipSavedLayoutApply) +
           ", suppressAutomaticMoves=" + boolDescription(options.suppressAutomaticMoves) +
           ", suppressSavedOrderPersistence=" + boolDescription(options.suppressSavedOrderPersistence) +
           ", bypassSavedLayoutCooldown=" + boolDescription(options.bypassSavedLayoutCooldown) +
           ", forcePersistSavedOrder=" + boolDescription(options.forcePersistSavedOrder) + ")";
}

}  // namespace

Task<void> MenuBarItemManager::cacheItemsRegardless(std::optional<std::vector<WindowID>> currentItemWindowIDs,
                                                    CacheOptions options, std::optional<std::int64_t> waiterToken,
                                                    std::shared_ptr<CacheAttempt> attempt) {
    // Logged before any check, so that calls turned away below leave a trace as well.
    log_.debug(enteringLine(options, currentItemWindowIDs.has_value()));
    // This check and the next come before the gate, so a call turned away by them has no gate to
    // release.
    if (!options.skipRecentMoveCheck && hasRecentMoveOperation(kRecentMoveWindow)) {
        log_.debug("Skipping menu bar item cache due to recent item movement");
        co_return;
    }
    if (isDraggingMenuBarItem()) {
        log_.debug("Skipping menu bar item cache: user is cmd-dragging");
        co_return;
    }
    // Copied into the frame before the first suspension, so that the check afterwards needs no
    // member of a manager that may be gone.
    const std::weak_ptr<const bool> alive = alive_;
    auto entering = cache_->enterGate();
    const bool entered = co_await std::move(entering);
    // Must stay ahead of the `entered` check, whose log line already uses a member.
    if (alive.expired()) co_return;
    if (!entered) {
        log_.debug("cacheItemsRegardless: serial cache operation already in progress, skipping");
        co_return;
    }
    CachePassState pass;
    pass.managerAlive = alive;
    pass.currentItemWindowIDs = std::move(currentItemWindowIDs);
    pass.options = options;
    pass.waiterToken = waiterToken;
    pass.attempt = std::move(attempt);
    // Count and move timestamp are read only once the gate is entered. A move made while this call
    // waited there is thus part of the baseline and does not make the pass stale.
    pass.cyclesAtStart = cache_->completedCacheCycles().get();
    pass.baseline = lastMoveOperationTimestamp.get();
    // Read before the stages run, so that this pass compares itself with what earlier ones left.
    pass.previousItemWindowIDs = cachePassMemory->cachedItemWindowIDs;
    pass.previousControlCenterGenericWindowIDs = cachePassMemory->cachedControlCenterGenericWindowIDs;
    pass.displayID = reader_.bridging().getActiveMenuBarDisplayID();
    try {
        auto running = runCachePass(pass);
        co_await std::move(running);
    } catch (const std::exception& error) {
        // Whatever went wrong, the pass still settles its waiter, its attempt and the gate; the next one retries.
        if (!pass.isManagerGone()) {
            log_.error(std::string("cacheItemsRegardless: pass ended by an error: ") + error.what());
        }
    }
    // Stands after the catch so that a finished pass, one stopped early and one ended by an
    // exception all settle here. With the manager gone, cache_ must not be touched.
    if (!pass.isManagerGone()) cache_->endPass(pass);
}

// The order matters: pruning works from the windows and items that the enumeration gathered, and
// relocation and publication run only when the dividers were found. Returning early needs no
// tidying up here, as the caller settles the pass.
Task<void> MenuBarItemManager::runCachePass(CachePassState& pass) {
    log_.debug("cacheItemsRegardless: displayID=" + std::to_string(pass.displayID) + ", previousWindowIDs count=" +
               std::to_string(pass.previousItemWindowIDs.size()));
    auto enumerating = enumerateItems(pass);
    if (!co_await std::move(enumerating)) co_return;
    pruneCaches(pass.passWindowIDs, pass.items);
    // The enumeration may have suspended, and a move made in that time would leave the items with
    // outdated positions.
    if (!cache_->isSnapshotCurrent("after cache pruning", pass.baseline)) co_return;
    if (!findControlItems(pass)) co_return;
    auto relocating = runRelocationStages(pass);
    const bool goesOn = co_await std::move(relocating);
    if (!goesOn) co_return;
    auto publishing = runPublicationStages(pass);
    co_await std::move(publishing);
}

bool MenuBarItemManager::isCachePassCancelled(std::string_view message) const {
    if (!isTaskCancelled()) return false;
    log_.debug(std::string(message));
    return true;
}

void MenuBarItemManager::startFullPass(CacheOptions options) {
    // The task takes the manager by reference and is held in the manager's own tasks_.
    tasks_.add(startTask(RunLoop::main(), fullPassWhileAlive(*this, options)));
}

Task<void> MenuBarItemManager::fullPassWhileAlive(MenuBarItemManager& manager, CacheOptions options) {
    // Checked before the manager is touched, because a cancelled task may still get its first run.
    if (isTaskCancelled()) co_return;
    co_await manager.cacheItemsRegardless(std::nullopt, options);
}

std::vector<WindowID> MenuBarItemManager::currentItemWindowIDs() const {
    std::vector<WindowID> windowIDs;
    const auto listed = reader_.bridging().getMenuBarWindowList(kActiveSpaceItems | MenuBarWindowListOption::itemsOnly);
    for (const WindowID windowID : listed) {
        // Windows remembered as clones are left out; the rest keep the order in which they were
        // listed.
        if (!cachePassMemory->cachedCloneWindowIDs.contains(windowID)) windowIDs.push_back(windowID);
    }
    return windowIDs;
}

bool MenuBarItemManager::hasRecentMoveOperation(Duration duration) const {
    const auto lastMove = lastMoveOperationTimestamp.get();
    // Without a recorded move the answer is false. The bound is inclusive: with a window of 1 s, a
    // move exactly 1 s ago still counts as recent.
    return lastMove && ContinuousClock::now() - *lastMove <= duration;
}

bool MenuBarItemManager::hasMonotonicTrend(const std::vector<double>& values, std::int64_t steps) {
    return isRetreating(values, steps);
}

}  // namespace vell
