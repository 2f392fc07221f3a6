#include "Platform/Concurrency/TimerPublisher.h"

#include "Platform/Concurrency/TimerGroup.h"

#include <cassert>
#include <memory>

namespace vell {

namespace {

class Ticker : public std::enable_shared_from_this<Ticker> {
public:
    Ticker(Duration interval, Executor& executor, Receiver<ContinuousInstant> downstream)
        : interval_(interval), start_(ContinuousClock::now()), timer_(executor), downstream_(std::move(downstream)) {}

    void start() { scheduleAfter(start_); }
    void stop() { timer_.cancelAll(); }

private:
    // The first whole interval from the start that is still ahead of `now`.
    void scheduleAfter(ContinuousInstant now) {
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

}  // namespace vell
