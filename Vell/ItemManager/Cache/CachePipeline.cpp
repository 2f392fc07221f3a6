/*
 * Keeps the bookkeeping that cache passes share: the gate that admits them, the callers waiting
 * for one, the count of completed cycles and the limit on held-back publications. A background
 * wait stores its continuation under a token and starts both a pass and a watchdog with it;
 * whichever reaches the token first resumes the caller. `endPass` closes an admitted pass by
 * resuming its waiter, judging its attempt and releasing the gate.
 */
#include "Vell/ItemManager/Cache/CachePipeline.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Vell/ItemManager/Cache/CacheAttempt.h"
#include "Vell/ItemManager/Cache/CacheGate.h"
#include "Vell/ItemManager/Cache/CachePassState.h"

#include <chrono>
#include <string>
#include <utility>

namespace vell {

namespace {

constexpr Duration kBackgroundCacheWaitLimit = std::chrono::seconds(6);
constexpr std::int64_t kMaximumHeldBackPublications = 3;

// Each holds the gate, so that a pass may still be asking it, or a release end, after the pipeline is gone.
Task<bool> enteringCacheGate(std::shared_ptr<CacheGate> gate) {
    auto entering = gate->enter();
    co_return co_await std::move(entering);
}

Task<void> releasingCacheGate(std::shared_ptr<CacheGate> gate) {
    auto release = gate->release();
    co_await std::move(release);
}

}  // namespace

CachePipeline::CachePipeline(Dependencies dependencies)
    : log_(std::move(dependencies.log)),
      moveTimestamps_(dependencies.moveTimestamps),
      runWaitedPass_(std::move(dependencies.runWaitedPass)),
      gate_(std::make_shared<CacheGate>()) {
    requireMainActor();
}

CachePipeline::~CachePipeline() = default;

// Not a coroutine itself, so the thread check runs at the call, and the returned task holds a
// share of the gate instead of a pointer to this pipeline.
Task<bool> CachePipeline::enterGate() {
    requireMainActor();
    return enteringCacheGate(gate_);
}

Task<void> CachePipeline::releaseGate() {
    requireMainActor();
    return releasingCacheGate(gate_);
}

bool CachePipeline::isGateHeld() const {
    requireMainActor();
    return gate_->isInProgress();
}

std::int64_t CachePipeline::addBackgroundCacheWaiter(Continuation<void> continuation) {
    requireMainActor();
    // Tokens only count upwards, so a late resume with an old token cannot reach a newer waiter.
    const std::int64_t token = ++lastBackgroundCacheWaiterToken_;
    backgroundCacheWaiters_.insert_or_assign(token, std::move(continuation));
    return token;
}

void CachePipeline::resumeBackgroundCacheWaiter(std::int64_t token) {
    requireMainActor();
    // Extracting first takes the continuation out of the map before the waiter runs, which makes a
    // second call with the same token do nothing. A continuation must be resumed just once, and
    // both the pass and the watchdog may try.
    auto entry = backgroundCacheWaiters_.extract(token);
    if (entry) entry.mapped().resume();
}

void CachePipeline::startBackgroundCacheWait(Continuation<void> continuation) {
    requireMainActor();
    // Registered before either task starts, so that both find the token in the map.
    const std::int64_t token = addBackgroundCacheWaiter(std::move(continuation));
    tasks_.add(startTask(RunLoop::main(), waitedPass(*this, token)));
    tasks_.add(startTask(RunLoop::main(), waitWatchdog(*this, token)));
}

std::size_t CachePipeline::backgroundCacheWaiterCount() const {
    requireMainActor();
    return backgroundCacheWaiters_.size();
}

const ObservedProperty<std::int64_t>& CachePipeline::completedCacheCycles() const {
    requireMainActor();
    return completedCacheCycles_;
}

void CachePipeline::countCompletedCycle() {
    requireMainActor();
    completedCacheCycles_.set(completedCacheCycles_.get() + 1);
}

bool CachePipeline::isSnapshotCurrent(std::string_view label, std::optional<ContinuousInstant> baseline) const {
    requireMainActor();
    // Compares for equality, not order: any change of the stamp makes the reading stale. Two empty
    // values are equal, so a pass begun before the first move stays current until one is stamped.
    if (moveTimestamps_.lastMoveOperationTimestamp().get() == baseline) return true;
    log_.debug("cacheItemsRegardless: discarding stale snapshot at " + std::string(label) +
               " because an item moved during this pass");
    return false;
}

void CachePipeline::endPass(CachePassState& pass) {
    requireMainActor();
    // Taking the token empties it in the pass. If a recache has already taken it, nothing is
    // resumed here and the waiter goes on waiting for that later pass.
    if (const auto token = pass.takeWaiterToken()) resumeBackgroundCacheWaiter(*token);
    if (pass.attempt) {
        // Both conditions are needed: a count that rose from 7 to 8 shows that a cycle completed,
        // but a move stamped after the baseline means the result may already be outdated, so the
        // attempt then counts as not completed.
        pass.attempt->didCompleteCycle =
            completedCacheCycles_.get() > pass.cyclesAtStart &&
            moveTimestamps_.lastMoveOperationTimestamp().get() == pass.baseline;
    }
    // Detached because `endPass` cannot suspend; the task owns a share of the gate, so the release
    // finishes even if the pipeline goes away first.
    startTask(RunLoop::main(), releasingCacheGate(gate_)).detach();
}

// Counts consecutive detections so that a divider that never settles cannot block publication for
// good. Detections one to three return the section; the fourth logs a warning, resets the streak
// and returns nothing, so a fifth starts again at one. A pass without a detection also resets the
// streak.
std::optional<MenuBarSectionName> CachePipeline::heldBackSection(std::optional<MenuBarSectionName> detected) {
    requireMainActor();
    if (!detected) {
        midTransitionSkipStreak_ = 0;
        return std::nullopt;
    }
    const std::int64_t streak = ++midTransitionSkipStreak_;
    if (streak <= kMaximumHeldBackPublications) return detected;
    log_.warning("midTransitionSection: " + std::string(logString(*detected)) + " still mid expand/collapse after " +
                 std::to_string(streak) + " passes, accepting this one");
    midTransitionSkipStreak_ = 0;
    return std::nullopt;
}

std::int64_t CachePipeline::midTransitionSkipStreak() const {
    requireMainActor();
    return midTransitionSkipStreak_;
}

bool CachePipeline::isReadingHeldBack() const {
    requireMainActor();
    return isReadingHeldBack_;
}

void CachePipeline::recordReadingHeldBack() {
    requireMainActor();
    isReadingHeldBack_ = true;
}

void CachePipeline::recordReadingTaken() {
    requireMainActor();
    isReadingHeldBack_ = false;
}

ControlItemLookupHealth& CachePipeline::controlItemLookupHealth() {
    requireMainActor();
    return controlItemLookupHealth_;
}

Task<void> CachePipeline::waitedPass(CachePipeline& pipeline, std::int64_t token) {
    // Tested before `pipeline` is used, since a task cancelled with its owner may hold a dangling
    // reference.
    if (isTaskCancelled()) co_return;
    auto pass = pipeline.runWaitedPass_(token);
    co_await std::move(pass);
}

// A pass that could not take the cache gate never resumes its waiter; the waiting caller goes on after the limit.
Task<void> CachePipeline::waitWatchdog(CachePipeline& pipeline, std::int64_t token) {
    auto waiting = sleepUnlessCancelled(kBackgroundCacheWaitLimit);
    co_await std::move(waiting);
    // The order matters: cancellation is tested first so that a cancelled watchdog never reads the
    // map of a pipeline that may be gone. A missing token means the pass has already resumed the
    // caller, and there is no suspension between this check and the resume below.
    if (isTaskCancelled() || !pipeline.backgroundCacheWaiters_.contains(token)) co_return;
    pipeline.log_.warning("resetLayout: background cache wait timed out after " +
                          durationDescription(kBackgroundCacheWaitLimit) + "; resuming via watchdog");
    pipeline.resumeBackgroundCacheWaiter(token);
}

}  // namespace vell
