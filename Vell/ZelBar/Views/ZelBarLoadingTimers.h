#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/TaskHandle.h"

namespace vell {

// The two flags the Zel bar's status texts follow while the item cache has nothing to show: the grace period, the
// first 0.6 s of a showing, and the time-out, 2.0 s after it. `start` runs them once for a showing, on the main
// run loop on the continuous clock; a new start or the timers' end stops the pending step. Main thread only.
class ZelBarLoadingTimers {
public:
    static constexpr Duration kGracePeriod = std::chrono::milliseconds(600);
    static constexpr Duration kTimeOutAfterGrace = std::chrono::milliseconds(2000);

    void start();

    Observable<bool> cacheGracePeriodActive{true};
    Observable<bool> loadingTimedOut{false};

private:
    Task<void> run();

    TaskHandle<void> task_;
};

}  // namespace vell
