/*
 * Judges whether a pass's snapshot still stands and settles the pass at its end. Both judgements
 * compare the last move's timestamp with the baseline taken at the start: any difference means
 * that an item moved meanwhile.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Vell/ItemManager/Cache/CacheAttempt.h"
#include "Vell/ItemManager/Cache/CacheGate.h"
#include "Vell/ItemManager/Cache/CachePassState.h"

namespace vell {

namespace {

// Takes the pointer by value so that the coroutine's frame keeps the gate alive until the release
// is done, whatever becomes of the manager.
Task<void> releasingCacheGate(std::shared_ptr<CacheGate> gate) {
    auto release = gate->release();
    co_await std::move(release);
}

}  // namespace

bool MenuBarItemManager::isSnapshotCurrent(std::string_view label, std::optional<ContinuousInstant> baseline) const {
    if (lastMoveOperationTimestamp.get() == baseline) return true;
    log_.debug("cacheItemsRegardless: discarding stale snapshot at " + std::string(label) +
               " because an item moved during this pass");
    return false;
}

void MenuBarItemManager::recordCacheAttemptCompletion(CacheAttempt* attempt, std::int64_t cyclesAtStart,
                                                      std::optional<ContinuousInstant> baseline) const {
    if (!attempt) return;
    // Both are required: a cycle finished since the start, and no move came in between.
    attempt->didCompleteCycle =
        completedCacheCycles.get() > cyclesAtStart && lastMoveOperationTimestamp.get() == baseline;
}

void MenuBarItemManager::releaseCacheGate() { startTask(RunLoop::main(), releasingCacheGate(cacheGate)).detach(); }

void MenuBarItemManager::endCachePass(CachePassState& pass) {
    // Taking the token out of the pass comes before the gate's release is started.
    if (const auto token = pass.takeWaiterToken()) resumeBackgroundCacheWaiter(*token);
    recordCacheAttemptCompletion(pass.attempt.get(), pass.cyclesAtStart, pass.baseline);
    releaseCacheGate();
}

}  // namespace vell
