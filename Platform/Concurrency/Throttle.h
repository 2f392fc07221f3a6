#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/Concurrency/TimerGroup.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vell {

// Which value a throttle publishes for the values that arrive while it holds back.
enum class ThrottleKeeps { first, latest };

namespace detail {

// One subscription's throttle. A value that arrives when nothing was published for an interval is
// published at once; values arriving within the interval after a publication are held back (one of them,
// the first or the latest) and the held one is published when the interval ends, which starts another.
template <class T>
class Throttle : public std::enable_shared_from_this<Throttle<T>> {
public:
    Throttle(Duration interval, Executor& executor, ThrottleKeeps keeps, Receiver<T> downstream)
        : interval_(interval), keeps_(keeps), timer_(executor), downstream_(std::move(downstream)) {}

    void receive(const T& value) {
        {
            std::lock_guard lock(mutex_);
            if (!held_ || keeps_ == ThrottleKeeps::latest) held_ = value;
            if (std::exchange(windowOpen_, true)) return;
        }
        scheduleRelease(Duration::zero());
    }

    void stop() { timer_.cancelAll(); }

private:
    void scheduleRelease(Duration after) {
        timer_.add(after, [self = this->shared_from_this()] { self->release(); });
    }

    // On the executor: publishes the held value and holds back for another interval, or, with nothing held,
    // lets the next value through at once.
    void release() {
        std::optional<T> value;
        {
            std::lock_guard lock(mutex_);
            value = std::exchange(held_, std::nullopt);
            windowOpen_ = value.has_value();
        }
        if (!value) return;
        scheduleRelease(interval_);  // before publishing, so a receiver that cancels also drops this
        downstream_(*value);
    }

    const Duration interval_;
    const ThrottleKeeps keeps_;
    TimerGroup timer_;
    const Receiver<T> downstream_;

    std::mutex mutex_;
    std::optional<T> held_;
    bool windowOpen_ = false;  // a release is scheduled
};

}  // namespace detail

// `publisher | throttle(d, executor, ThrottleKeeps::latest)` publishes at most one value per interval `d`,
// in a job on `executor`: the first value at once, then, at the end of each interval in which values
// arrived, the first or the latest of them. Only one value is ever held. The executor must outlive the
// subscription.
inline auto throttle(Duration interval, Executor& executor, ThrottleKeeps keeps) {
    return [interval, &executor, keeps]<class T>(const Publisher<T>& source) {
        return Publisher<T>([source, interval, &executor, keeps](Receiver<T> downstream) {
            auto throttler = std::make_shared<detail::Throttle<T>>(interval, executor, keeps, std::move(downstream));
            auto upstream = source.sink([throttler](const T& value) { throttler->receive(value); });
            return Subscription([throttler, upstream = std::move(upstream)]() mutable {
                upstream.cancel();
                throttler->stop();
            });
        });
    };
}

}  // namespace vell
