#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Cache/ControlItemLookupHealth.h"
#include "Vell/ItemManager/Moves/MoveTimestamps.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace vell {

struct CacheAttempt;
class CacheGate;
struct CachePassState;

// The cache pipeline's bookkeeping around its passes: the gate that lets one pass run at a time, the count of
// completed cycles, the tasks waiting for the end of a pass, the end every pass that took the gate comes to, the
// readings held back while a divider is on its way, and how well the passes find the dividers. Owned by the item
// manager, which runs the passes. Main thread only.
class CachePipeline {
public:
    // What the pipeline takes from its owner, all of which outlive it.
    struct Dependencies {
        DiagLog log;
        // The last move's time stamp, by which a pass tells whether its reading is still current.
        const MoveTimestamps& moveTimestamps;
        // A full pass with source processes and without the recent-move check, that resumes the waiter of the
        // token as it ends.
        std::function<Task<void>(std::int64_t waiterToken)> runWaitedPass;
    };

    explicit CachePipeline(Dependencies dependencies);
    ~CachePipeline();
    CachePipeline(const CachePipeline&) = delete;
    CachePipeline& operator=(const CachePipeline&) = delete;

    // The cache gate. Taking it is false, changing nothing, while a pass holds it; the gate outlives the pipeline
    // while a pass asks it.
    Task<bool> enterGate();
    Task<void> releaseGate();
    bool isGateHeld() const;

    // Registers a task waiting for the end of the cache pass it starts; the token, 1 for the first waiter and
    // one more for each after it, is never handed out twice.
    std::int64_t addBackgroundCacheWaiter(Continuation<void> continuation);
    // Resumes the waiter of `token`, once: the entry goes before it is resumed, so a second call finds none.
    void resumeBackgroundCacheWaiter(std::int64_t token);
    // Registers `continuation` as a waiter for a full pass started now, and resumes it after 6 s when the pass
    // has not (because another pass held the cache gate, say); resumed exactly once either way.
    void startBackgroundCacheWait(Continuation<void> continuation);
    // How many waiters are still to be resumed.
    std::size_t backgroundCacheWaiterCount() const;

    // The publications so far, observed by those who wait for the next one.
    const ObservedProperty<std::int64_t>& completedCacheCycles() const;
    void countCompletedCycle();

    // Whether no move was recorded since the pass took `baseline`: both absent, or both the same instant. A move
    // that left every item in place still counts. When not, one DEBUG line naming `label`.
    bool isSnapshotCurrent(std::string_view label, std::optional<ContinuousInstant> baseline) const;
    // The end of every pass that took the gate: the waiter (unless a follow-up pass took it over), the attempt,
    // told whether a publication happened since the pass began and no move since its baseline, then a task that
    // gives the gate back, not waited for.
    void endPass(CachePassState& pass);

    // The guard against publishing while a divider is on its way: the section `detected` names, whose divider is
    // at odds with the state its control item was given, is held back for three passes in a row; the fourth is
    // let through with a WARNING line and starts the run again, so a divider that stays at odds lets one reading
    // in four through. A pass that finds the dividers in order (`detected` none) ends the run.
    std::optional<MenuBarSectionName> heldBackSection(std::optional<MenuBarSectionName> detected);
    std::int64_t midTransitionSkipStreak() const;
    // Whether the last reading of a changed bar was held back mid expand/collapse, and no pass has published
    // since: the next check reads the bar again even when its windows stand as they did.
    bool isReadingHeldBack() const;
    void recordReadingHeldBack();
    void recordReadingTaken();

    // How well the passes find the dividers.
    ControlItemLookupHealth& controlItemLookupHealth();

private:
    static Task<void> waitedPass(CachePipeline& pipeline, std::int64_t token);
    static Task<void> waitWatchdog(CachePipeline& pipeline, std::int64_t token);

    const DiagLog log_;
    const MoveTimestamps& moveTimestamps_;
    const std::function<Task<void>(std::int64_t)> runWaitedPass_;
    const std::shared_ptr<CacheGate> gate_;
    ObservedProperty<std::int64_t> completedCacheCycles_{0};
    std::map<std::int64_t, Continuation<void>> backgroundCacheWaiters_;
    std::int64_t lastBackgroundCacheWaiterToken_ = 0;
    std::int64_t midTransitionSkipStreak_ = 0;
    bool isReadingHeldBack_ = false;
    ControlItemLookupHealth controlItemLookupHealth_;
    // The background waits' passes and watchdogs, cancelled when the pipeline goes.
    TaskSet tasks_;
};

}  // namespace vell
