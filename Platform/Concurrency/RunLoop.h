#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/InlineJob.h"
#include "Platform/Concurrency/TimeParticipant.h"
#include "Platform/Concurrency/TimerQueue.h"
#include "Platform/FlagSet/FlagSet.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vell {

enum class FdEvents : std::uint32_t { readable = 1, writable = 2, hangup = 4 };
VELL_FLAG_SET(FdEvents)

using WatchId = std::uint64_t;

// When posted work may run. Common-mode work runs whenever the loop runs; default-mode work waits while a menu
// tracks on the loop (beginTracking) and runs once tracking has ended, so that it never runs inside the menu.
enum class RunLoopMode { common, defaultMode };

// Where in a pass of the run functions an observer is called: before sources is just before the pass runs its ready
// jobs, due timers and ready descriptors.
enum class RunLoopActivity { beforeSources };

using RunLoopObserverId = std::uint64_t;

// A thread's event loop: posted jobs, timers on the continuous clock and file-descriptor watches,
// multiplexed with epoll. The loop sleeps in the kernel when it has nothing to do.
//
// A loop belongs to the thread that constructs it. post, postAfter, cancel and stop are safe from any
// thread; watch, unwatch and the run functions only from the owning thread.
//
// Being awake costs no system call: another thread wakes the loop only when it is blocked or about to block, and
// the kernel timer is armed only when the loop is about to block, and only if the earliest deadline moved
// earlier than the one armed. A loop with nothing to wait for in the kernel but other threads' work (no watched
// descriptor, no kernel timer armed) blocks on a futex instead of epoll, which is cheaper to wake; a loop whose
// descriptor no driver was given blocks only in its run functions, so nothing need wake it outside them. The
// owning thread's timers, its work's debounces and time-outs, are kept apart from the others' and take no lock.
class RunLoop final : public Executor, private detail::TimeParticipant {
public:
    RunLoop();
    ~RunLoop() override;
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The loop constructed on this thread, or nullptr.
    static RunLoop* current();

    // The application's main loop: the first loop made main with makeMain(). Asserts one exists.
    static RunLoop& main();
    static bool hasMain();
    void makeMain();  // this loop becomes the main loop until it is destroyed

    using Executor::post;
    TimerId postAfter(Duration delay, Job job) override;
    // A callable goes into its timer's slot with no std::function between; a job of the loop posting one, the
    // system's debounces and time-outs, makes no call.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Job> && std::is_invocable_r_v<void, std::decay_t<F>&>)
    TimerId postAfter(Duration delay, F&& job) {
        if (postsJobTimers()) return addJobTimer(delay, std::forward<F>(job));
        return postTimer(delay, std::forward<F>(job));
    }
    void cancel(TimerId timer) override {
        if (detail::TimerQueue::isTagged(timer) && tCurrent_ == this && cancelOwnTimer(timer)) return;
        cancelUnderLock(timer);
    }

    // Work in a mode: a default-mode job or timer that comes due while a menu tracks is held, in the order it came
    // due, until tracking ends; a held timer can still be cancelled. Safe from any thread.
    void post(Job job, RunLoopMode mode);
    TimerId postAfter(Duration delay, Job job, RunLoopMode mode);

    // A menu's tracking, announced by the menu on the owning thread; tracking may nest, and ends with the last
    // endTracking, which hands the held default-mode work back to the loop.
    void beginTracking();
    void endTracking();
    bool isTracking() const;

    // Tracks for as long as it lives; does nothing without a loop.
    class TrackingScope {
    public:
        explicit TrackingScope(RunLoop* loop);
        ~TrackingScope();
        TrackingScope(const TrackingScope&) = delete;
        TrackingScope& operator=(const TrackingScope&) = delete;

    private:
        RunLoop* loop_;
    };

    // A loop's thread is its own: code on that thread runs on the loop, inside a job or not.
    bool isCurrent() const override { return std::this_thread::get_id() == owner_; }

    // Calls the handler on this loop whenever the descriptor has any of the events.
    WatchId watch(int fd, FdEvents events, std::function<void(FdEvents)> handler);
    void unwatch(WatchId watch);

    // Calls `callback` at `activity` of every pass of the run functions until removed, lower orders first and equal
    // ones in the order they were added; a default-mode observer is not called while a menu tracks. Observers may
    // add and remove observers from their calls: one added is first called on the next pass, one removed is not
    // called again. Owning thread only.
    RunLoopObserverId addObserver(RunLoopActivity activity, RunLoopMode mode, int order,
                                  std::function<void()> callback);
    // Does nothing unless the observer was added in `mode`.
    void removeObserver(RunLoopObserverId observer, RunLoopMode mode);

    // Runs until stop() is called.
    void run();
    void stop();

    // Runs what is ready now (jobs, due timers, ready descriptors), waiting for something first when
    // `wait` is true. Returns whether anything ran.
    bool runOnce(bool wait);

    // Runs jobs and due timers until none is left; never waits for future timers.
    void runUntilIdle();

    // Readable whenever the loop has work; lets another event loop (Qt's) drive this one. Work the owning thread
    // adds outside the run functions is taken up by the next of them, so the driver calls runOnce(false) before
    // it blocks on the descriptor; each run function returns with the descriptor readable if work is left. Asked
    // for on the owning thread, before the driver first polls it.
    int pollDescriptor();

    // What the loop has run so far, for measuring how often it wakes: the passes of its run functions that found
    // work (each ran whatever was ready by then), and the timers among that work. Read on the owning thread.
    struct Activity {
        std::uint64_t wakeUps = 0;
        std::uint64_t timersRun = 0;
    };
    Activity activity() const { return activity_; }

protected:
    void enqueue(Job job, TaskPriority priority) override;

private:
    bool isIdle(ContinuousInstant now) const override;
    std::optional<ContinuousInstant> earliestDeadline() const override;
    std::optional<ContinuousInstant> earliestDeadlineLocked() const;
    void timeAdvanced() override;
    std::string participantName() const override { return "the run loop of thread \"" + threadName_ + "\""; }

    class AwakeScope;
    struct Watch {
        int fd;
        std::shared_ptr<std::function<void(FdEvents)>> handler;
    };

    struct HeldJob {
        TimerId timer;  // 0 for a job posted without delay
        Job job;
    };
    void runOrHold(TimerId timer, Job& job);
    void runHeldJobs();
    Job takeHeld(TimerId timer);

    struct Observer;
    void callObservers(RunLoopActivity activity);

    bool runPass(bool wait);
    bool runReadyJobs();
    void finishBatch(std::vector<Job>& batch, std::size_t ran);
    bool runDueTimers();
    detail::InlineJob takeDueTimer(ContinuousInstant now);
    void runTakenJob(detail::InlineJob job);
    bool dispatchDescriptors(bool wait);
    bool descriptorEventsMayBeWaiting() const;

    // How the owning thread stands for other threads that add work (see wakeIfAsleep).
    enum SleepState : std::uint32_t {
        kAwake,     // it looks at its queues before it next blocks: nothing need wake it
        kMayBlock,  // blocked or about to block in epoll, or in whoever drives the loop: woken through epoll
        kParked,    // blocked or about to block on the futex of sleepState_: woken through it
    };
    bool workCameAfter(SleepState state);
    bool timerDue() const;
    bool commitToWait();
    bool mustWaitInEpoll() const;
    bool blockInEpoll();
    void parkUntilWoken();
    void stopParking();
    void leaveRunning();
    void armKernelTimer();
    void setKernelTimer(std::optional<ContinuousInstant> deadline);
    // A job of this loop posting in real time: its timers wait for its end (see postAfterOnOwnThread).
    bool postsJobTimers() const {
        return tCurrent_ == this && running_.load(std::memory_order_relaxed) && !virtualTimeIsOn();
    }
    template <class F>
    TimerId addJobTimer(Duration delay, F&& job) {
        jobAddedTimers_ = true;
        return ownTimers_.addUnstamped(std::max(delay, Duration::zero()), std::forward<F>(job));
    }
    TimerId postTimer(Duration delay, detail::InlineJob&& job);
    TimerId postAfterOnOwnThread(Duration delay, detail::InlineJob&& job);
    // The cancelled job goes as this returns: its captures may post to this loop or cancel other timers.
    bool cancelOwnTimer(TimerId timer) {
        bool movedEarliest = false;
        detail::InlineJob cancelled;
        const bool removed = ownTimers_.remove(timer, movedEarliest, cancelled);
        if (movedEarliest) publishOwnEarliest();
        return removed;
    }
    void cancelUnderLock(TimerId timer);
    void applyCancelsFromOthers();
    detail::InlineJob takeDueOwnTimer(ContinuousInstant now);
    void stampJobTimers();
    void publishEarliestLocked();
    void publishOwnEarliest();
    ContinuousInstant::rep earliestOfBoth() const;
    void wakeIfAsleep(std::unique_lock<std::mutex>& lock);
    void signalWake();
    void signalWakeAfterUnlocking(std::unique_lock<std::mutex>& lock);

    static constinit thread_local RunLoop* tCurrent_;  // the loop constructed on this thread

    const std::thread::id owner_;
    const std::string threadName_;  // the owning thread's name when the loop was made
    int epollFd_ = -1;
    int wakeFd_ = -1;
    int timerFd_ = -1;
    std::atomic<bool> stopRequested_ = false;

    mutable std::mutex mutex_;
    std::vector<Job> ready_;     // guarded by mutex_
    detail::TimerQueue timers_;  // guarded by mutex_
    // Mirrors of the queues, written under mutex_ and read without it: by the loop's quick looks, and by the sleep
    // handshake.
    std::atomic<bool> jobsReady_ = false;
    std::atomic<ContinuousInstant::rep> earliestDeadline_;

    std::atomic<bool> running_ = false;  // a job of this loop is running; set as it is taken, under mutex_

    // The sleep handshake (see wakeIfAsleep); a wake-up is signalled at most once until the loop has seen it.
    std::atomic<std::uint32_t> sleepState_ = kAwake;
    std::atomic<bool> wakePending_ = true;  // registering the wake descriptor queues a first event
    std::atomic<int> signalsInFlight_ = 0;  // other threads' wake-ups under way, waited for by the destructor

    // The timers the owning thread posted in real time: its alone, unlocked. Another thread cancels one of them by
    // leaving its identifier here, which the owner takes up before it next runs a due timer. The earliest
    // deadline is mirrored for virtual time's looks from other threads.
    detail::TimerQueue ownTimers_{true};
    std::vector<TimerId> cancelsFromOthers_;  // guarded by mutex_
    std::atomic<bool> cancelsFromOthersPending_ = false;
    std::atomic<ContinuousInstant::rep> ownEarliestDeadline_;

    // The owning thread's alone.
    std::optional<ContinuousInstant> armedDeadline_;  // the kernel timer's, until it fires
    bool driven_ = false;                              // a driver was given the descriptor to block on
    bool jobAddedTimers_ = false;                      // the running job added timers that wait for its end
    std::vector<Job> spareBatch_;                      // keeps the ready queue's capacity between passes
    std::unordered_map<WatchId, Watch> watches_;
    std::vector<std::shared_ptr<Observer>> observers_;  // in calling order
    RunLoopObserverId nextObserverId_ = 1;
    int trackingDepth_ = 0;
    std::deque<HeldJob> heldForDefaultMode_;  // guarded by mutex_, as cancel may come from any thread
    WatchId nextWatchId_ = 1;
    Activity activity_;
};

}  // namespace vell
