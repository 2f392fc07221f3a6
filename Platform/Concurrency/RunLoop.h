#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/TimeParticipant.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace vell {

enum class FdEvents : std::uint32_t { readable = 1, writable = 2, hangup = 4 };
constexpr FdEvents operator|(FdEvents a, FdEvents b) {
    return static_cast<FdEvents>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool hasAny(FdEvents set, FdEvents flags) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flags)) != 0;
}

using WatchId = std::uint64_t;

// A thread's event loop: posted jobs, timers on the continuous clock and file-descriptor watches,
// multiplexed with epoll. The loop sleeps in the kernel when it has nothing to do.
//
// A loop belongs to the thread that constructs it. post, postAfter, cancel and stop are safe from any
// thread; watch, unwatch and the run functions only from the owning thread.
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

    TimerId postAfter(Duration delay, Job job) override;
    void cancel(TimerId timer) override;

    // A loop's thread is its own: code on that thread runs on the loop, inside a job or not.
    bool isCurrent() const override { return std::this_thread::get_id() == owner_; }

    // Calls the handler on this loop whenever the descriptor has any of the events.
    WatchId watch(int fd, FdEvents events, std::function<void(FdEvents)> handler);
    void unwatch(WatchId watch);

    // Runs until stop() is called.
    void run();
    void stop();

    // Runs what is ready now (jobs, due timers, ready descriptors), waiting for something first when
    // `wait` is true. Returns whether anything ran.
    bool runOnce(bool wait);

    // Runs jobs and due timers until none is left; never waits for future timers.
    void runUntilIdle();

    // Readable whenever the loop has work; lets another event loop (Qt's) drive this one.
    int pollDescriptor() const { return epollFd_; }

protected:
    void enqueue(Job job, TaskPriority priority) override;

private:
    bool isIdle(ContinuousInstant now) const override;
    std::optional<ContinuousInstant> earliestDeadline() const override;
    void timeAdvanced() override;

    struct Timer {
        TimerId id;
        Job job;
    };
    struct Watch {
        int fd;
        std::shared_ptr<std::function<void(FdEvents)>> handler;
    };

    bool runReadyJobs();
    bool runDueTimers();
    std::optional<Job> takeReadyJob();
    std::optional<Job> takeDueTimer();
    void runTakenJob(Job job);
    void armTimerLocked();
    void wakeLocked();
    bool dispatchDescriptors(int timeoutMs);

    const std::thread::id owner_;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    int timerFd_ = -1;
    std::atomic<bool> stopRequested_ = false;
    bool running_ = false;  // guarded by mutex_: a job of this loop is running

    mutable std::mutex mutex_;
    std::deque<Job> ready_;
    std::multimap<ContinuousInstant, Timer> timers_;
    std::unordered_map<TimerId, ContinuousInstant> timerDeadlines_;
    TimerId nextTimerId_ = 1;

    std::unordered_map<WatchId, Watch> watches_;
    WatchId nextWatchId_ = 1;
};

}  // namespace vell
