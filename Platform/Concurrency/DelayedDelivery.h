#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/Concurrency/TimerGroup.h"

#include <memory>

namespace vell::detail {

enum class WaitingValues { all, latestOnly };

// Delivers every value of `source` `wait` after it arrives, in a job on `executor`. With `latestOnly` a
// newer value drops the one waiting and starts its own wait. Cancelling drops whatever is waiting.
template <class T>
Publisher<T> delayedDelivery(const Publisher<T>& source, Duration wait, Executor& executor, WaitingValues waiting) {
    return Publisher<T>([source, wait, &executor, waiting](Receiver<T> downstream) {
        auto timers = std::make_shared<TimerGroup>(executor);
        auto upstream = source.sink([timers, wait, waiting, downstream = std::move(downstream)](const T& value) {
            auto deliver = [downstream, value] { downstream(value); };
            if (waiting == WaitingValues::latestOnly) {
                timers->replaceAll(wait, std::move(deliver));
            } else {
                timers->add(wait, std::move(deliver));
            }
        });
        return Subscription([timers, upstream = std::move(upstream)]() mutable {
            // Timers first: while the source still holds its copy of `downstream`, the executor never
            // releases the last one when it drops the waiting jobs.
            timers->cancelAll();
            upstream.cancel();
        });
    });
}

}  // namespace vell::detail
