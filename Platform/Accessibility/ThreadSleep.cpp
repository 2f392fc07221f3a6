/*
 * Blocks the calling thread on whichever time source is current. Real time uses an ordinary thread
 * sleep; virtual time puts a VirtualSleeper on the stack, which joins as a time participant and
 * waits until timeAdvanced marks it due. The waiting thread and the one moving time share due_
 * under mutex_.
 */
#include "Platform/Accessibility/ThreadSleep.h"

#include "Platform/Concurrency/TimeParticipant.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vell {

namespace {

std::atomic<std::size_t> gSleepingThreads = 0;

// A thread asleep until a virtual deadline: idle while it waits, busy from the moment it is due until it has
// woken up and left.
class VirtualSleeper final : private detail::TimeParticipant {
public:
    explicit VirtualSleeper(ContinuousInstant deadline) : deadline_(deadline) {
        joinVirtualTime();
        // Counted only after joining, so a test that sees the count rise can already reach this
        // sleeper by advancing time.
        ++gSleepingThreads;
    }
    ~VirtualSleeper() override {
        --gSleepingThreads;
        leaveVirtualTime();
    }

    void wait() {
        std::unique_lock lock(mutex_);
        // Time may have passed the deadline before this thread got here, and waiting for a further
        // advance could then block forever.
        if (currentTimeSource().continuousNow() >= deadline_) return;
        woken_.wait(lock, [this] { return due_; });
    }

private:
    bool isIdle(ContinuousInstant) const override {
        std::lock_guard lock(mutex_);
        return !due_;
    }
    std::optional<ContinuousInstant> earliestDeadline() const override {
        std::lock_guard lock(mutex_);
        return due_ ? std::nullopt : std::optional(deadline_);
    }
    void timeAdvanced() override {
        std::lock_guard lock(mutex_);
        // A 5 s sleep begun at 10 s ignores an advance to 14 s and wakes at 15 s.
        if (due_ || currentTimeSource().continuousNow() < deadline_) return;
        due_ = true;
        woken_.notify_all();
    }

    std::string participantName() const override { return "a thread waking from a virtual sleep"; }

    const ContinuousInstant deadline_;
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    bool due_ = false;
};

}  // namespace

std::size_t sleepingThreadCount() { return gSleepingThreads.load(); }

void sleepThread(Duration duration) {
    if (duration <= Duration::zero()) return;
    if (!currentTimeSource().isVirtual()) {
        std::this_thread::sleep_for(duration);
        return;
    }
    VirtualSleeper sleeper(currentTimeSource().continuousNow() + duration);
    sleeper.wait();
}

}  // namespace vell
