/*
 * Starts the delayed cache passes that follow an earlier one. Each is a task on the main run loop
 * that sleeps, gives up when cancelled, and then runs cacheItemsRegardless. A stage that attempted
 * moves goes through handsOverToAuthoritativeRecache, which hands the pass's adjusted options and
 * its waiter token to the new task.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/ItemManager/Cache/CachePassState.h"

#include <chrono>

namespace vell {

namespace {

// Long enough for rebuilt status items to reach the window list, and for a move's windows to settle.
constexpr Duration kRecoveryDelay = std::chrono::milliseconds(100);
constexpr Duration kAuthoritativeRecacheDelay = std::chrono::milliseconds(300);

}  // namespace

void MenuBarItemManager::scheduleRecoveryCachePass() {
    tasks_.add(startTask(RunLoop::main(), recoveryCachePass(*this)));
}

void MenuBarItemManager::scheduleAuthoritativeRecache(CacheOptions options, MoveResult moveResult,
                                                      std::optional<std::int64_t> waiterToken) {
    tasks_.add(startTask(RunLoop::main(),
                         authoritativeRecache(*this, authoritativeRecacheOptions(options, moveResult), waiterToken)));
}

CacheOptions MenuBarItemManager::authoritativeRecacheOptions(CacheOptions options, MoveResult moveResult) {
    // Set whatever the result; the three flags below are added only for an interrupted move and
    // otherwise keep the caller's values.
    options.skipRecentMoveCheck = true;
    if (moveResult == MoveResult::interrupted) {
        // A failed move leaves the bar half arranged: the recache only looks, and changes nothing on its own.
        options.skipSavedLayoutApply = true;
        options.suppressAutomaticMoves = true;
        options.suppressSavedOrderPersistence = true;
    }
    return options;
}

// False, with nothing scheduled, only for noMove; an interrupted move schedules a recache too. The
// relocation stages end their pass on true, while the notch-overflow stage ignores the answer
// because nothing follows it.
bool MenuBarItemManager::handsOverToAuthoritativeRecache(CachePassState& pass, MoveResult moveResult,
                                                         std::string_view message) {
    if (moveResult == MoveResult::noMove) return false;
    log_.debug(std::string(message));
    scheduleAuthoritativeRecache(pass.options, moveResult, pass.takeWaiterToken());
    return true;
}

Task<void> MenuBarItemManager::recoveryCachePass(MenuBarItemManager& manager) {
    auto pausing = sleepUnlessCancelled(kRecoveryDelay);
    co_await std::move(pausing);
    // Checked after the wait, so a task cancelled during the delay starts no pass.
    if (isTaskCancelled()) co_return;
    auto passing = manager.cacheItemsRegardless(std::nullopt, CacheOptions{.resolveSourcePID = true});
    co_await std::move(passing);
}

Task<void> MenuBarItemManager::authoritativeRecache(MenuBarItemManager& manager, CacheOptions options,
                                                    std::optional<std::int64_t> waiterToken) {
    auto pausing = sleepUnlessCancelled(kAuthoritativeRecacheDelay);
    co_await std::move(pausing);
    if (isTaskCancelled()) co_return;
    auto passing = manager.cacheItemsRegardless(std::nullopt, options, waiterToken);
    co_await std::move(passing);
}

}  // namespace vell
