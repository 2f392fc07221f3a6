#pragma once

#include "Platform/Concurrency/DelayedDelivery.h"

namespace vell {

// `publisher | debounce(d, executor)` publishes a value once `d` has passed without a newer one, in a job on
// `executor`. Only the latest value waits: each newer one replaces it and restarts the wait. The executor
// must outlive the subscription.
inline auto debounce(Duration quietPeriod, Executor& executor) {
    return [quietPeriod, &executor]<class T>(const Publisher<T>& source) {
        return detail::delayedDelivery(source, quietPeriod, executor, detail::WaitingValues::latestOnly);
    };
}

}  // namespace vell
