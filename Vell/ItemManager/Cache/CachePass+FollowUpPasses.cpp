/*
 * Runs follow-up cache passes a short while after the work that made them necessary. Each schedule
 * method starts a coroutine on the main run loop and hands its task to tasks_; the coroutine
 * sleeps, then calls cacheItemsRegardless. handsOverToAuthoritativeRecache is the link from a
 * stage that may have moved items: it turns the move result into recache options and passes the
 * waiter token on.
 */
#include "Vell/ItemManager/Cache/CachePass.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/ItemManager/Cache/CachePassState.h"

#include <chrono>

namespace vell {

namespace {

// Long enough for rebuilt status items to reach the window list, and for a move's windows to settle.
constexpr Duration kRecoveryDelay = std::chrono::milliseconds(100);
constexpr Duration kAuthoritativeRecacheDelay = std::chrono::milliseconds(300);

}  // namespace

void CachePass::scheduleRecoveryCachePass() {
    requireMainActor();
    tasks_.add(startTask(RunLoop::main(), recoveryCachePass(*this)));
}

void CachePass::scheduleAuthoritativeRecache(CacheOptions options, MoveResult moveResult,
                                             std::optional<std::int64_t> waiterToken) {
    requireMainActor();
    tasks_.add(startTask(RunLoop::main(),
                         authoritativeRecache(*this, authoritativeRecacheOptions(options, moveResult), waiterToken)));
}

CacheOptions CachePass::authoritativeRecacheOptions(CacheOptions options, MoveResult moveResult) {
    // Set for every result, since this recache follows a move attempt and would otherwise run into
    // the check for recent moves.
    options.skipRecentMoveCheck = true;
    if (moveResult == MoveResult::interrupted) {
        // A failed move leaves the bar half arranged: the recache only looks, and changes nothing on its own.
        options.skipSavedLayoutApply = true;
        options.suppressAutomaticMoves = true;
        options.suppressSavedOrderPersistence = true;
    }
    return options;
}

bool CachePass::handsOverToAuthoritativeRecache(CachePassState& pass, MoveResult moveResult,
                                                std::string_view message) {
    requireMainActor();
    // Without a move the waiter token stays with the pass; it is taken only when a recache is
    // going to carry it on.
    if (moveResult == MoveResult::noMove) return false;
    log_.debug(std::string(message));
    scheduleAuthoritativeRecache(pass.options, moveResult, pass.takeWaiterToken());
    return true;
}

Task<void> CachePass::recoveryCachePass(CachePass& pass) {
    auto pausing = sleepUnlessCancelled(kRecoveryDelay);
    co_await std::move(pausing);
    // Cancellation during the pause ends the task here, before a pass is started.
    if (isTaskCancelled()) co_return;
    auto passing =
        pass.cacheItemsRegardless(std::nullopt, CacheOptions{.resolveSourcePID = true}, std::nullopt, nullptr);
    co_await std::move(passing);
}

Task<void> CachePass::authoritativeRecache(CachePass& pass, CacheOptions options,
                                           std::optional<std::int64_t> waiterToken) {
    auto pausing = sleepUnlessCancelled(kAuthoritativeRecacheDelay);
    co_await std::move(pausing);
    // As in recoveryCachePass, a task cancelled while it waited starts no pass.
    if (isTaskCancelled()) co_return;
    auto passing = pass.cacheItemsRegardless(std::nullopt, options, waiterToken, nullptr);
    co_await std::move(passing);
}

}  // namespace vell
