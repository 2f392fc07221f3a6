#pragma once

#include "Platform/Concurrency/DelayedDelivery.h"

namespace vell {

// `publisher | delay(d, executor)` delivers every value `d` later, in a job on `executor`. Cancelling drops
// the values still waiting. The executor must outlive the subscription.
inline auto delay(Duration interval, Executor& executor) {
    return [interval, &executor]<class T>(const Publisher<T>& source) {
        return detail::delayedDelivery(source, interval, executor, detail::WaitingValues::all);
    };
}

}  // namespace vell
