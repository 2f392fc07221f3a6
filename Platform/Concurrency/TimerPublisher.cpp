/*
 * Turns an executor or a run loop mode into a stream of clock readings. Subscribing makes a
 * Ticker, whose ticks schedule their successor and then publish; the jobs waiting on the executor
 * and the subscription share its ownership. A run loop is first wrapped as an executor, so both
 * kinds of publisher use the same ticker.
 */
#include "Platform/Concurrency/TimerPublisher.h"

#include "Platform/Concurrency/TimerGroup.h"

#include <cassert>
#include <memory>

namespace vell {

namespace {

// A run loop's work in one mode, as an executor.
class RunLoopModeExecutor final : public Executor {
public:
    RunLoopModeExecutor(RunLoop& loop, RunLoopMode mode) : loop_(loop), mode_(mode) {}

    TimerId postAfter(Duration delay, Job job) override { return loop_.postAfter(delay, std::move(job), mode_); }
    void cancel(TimerId timer) override { loop_.cancel(timer); }
    bool isCurrent() const override { return loop_.isCurrent(); }

protected:
    void enqueue(Job job, TaskPriority) override { loop_.post(std::move(job), mode_); }

private:
    RunLoop& loop_;
    const RunLoopMode mode_;
};

class Ticker : public std::enable_shared_from_this<Ticker> {
public:
    // `ownedExecutor`, when given, is `executor`, kept for as long as a tick may still come.
    Ticker(Duration interval, Executor& executor, Receiver<ContinuousInstant> downstream,
           std::shared_ptr<Executor> ownedExecutor = nullptr)
        : interval_(interval), start_(ContinuousClock::now()), ownedExecutor_(std::move(ownedExecutor)),
          timer_(executor), downstream_(std::move(downstream)) {}

    // Passing start_ as the present puts the first tick one full interval after it.
    void start() { scheduleAfter(start_); }
    void stop() { timer_.cancelAll(); }

private:
    // The first whole interval from the start that is still ahead of `now`.
    void scheduleAfter(ContinuousInstant now) {
        // The division drops the fraction, and adding one makes the deadline lie strictly ahead.
        // With an interval of 100 ms, a tick run 250 ms after the start gives 2 + 1 = 3, so the
        // next is due at 300 ms, 50 ms from now; one run at exactly 300 ms gives 400.
        const auto deadline = start_ + ((now - start_) / interval_ + 1) * interval_;
        timer_.add(deadline - now, [self = shared_from_this()] { self->tick(); });
    }

    void tick() {
        const auto now = ContinuousClock::now();
        scheduleAfter(now);  // before publishing, so a receiver that cancels also drops the next tick
        downstream_(now);
    }

    const Duration interval_;
    const ContinuousInstant start_;
    // Declared before timer_ so that it is destroyed after it: the group's destructor still
    // cancels through this executor.
    const std::shared_ptr<Executor> ownedExecutor_;
    detail::TimerGroup timer_;
    const Receiver<ContinuousInstant> downstream_;
};

}  // namespace

Publisher<ContinuousInstant> timerPublisher(Duration interval, Executor& executor) {
    assert(interval > Duration::zero() && "a timer needs a positive interval");
    return Publisher<ContinuousInstant>([interval, &executor](Receiver<ContinuousInstant> downstream) {
        auto ticker = std::make_shared<Ticker>(interval, executor, std::move(downstream));
        ticker->start();
        return Subscription([ticker] { ticker->stop(); });
    });
}

Publisher<ContinuousInstant> timerPublisher(Duration interval, RunLoop& loop, RunLoopMode mode) {
    assert(interval > Duration::zero() && "a timer needs a positive interval");
    return Publisher<ContinuousInstant>([interval, &loop, mode](Receiver<ContinuousInstant> downstream) {
        auto executor = std::make_shared<RunLoopModeExecutor>(loop, mode);
        auto ticker = std::make_shared<Ticker>(interval, *executor, std::move(downstream), executor);
        ticker->start();
        return Subscription([ticker] { ticker->stop(); });
    });
}

}  // namespace vell
