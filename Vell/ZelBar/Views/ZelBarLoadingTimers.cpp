#include "Vell/ZelBar/Views/ZelBarLoadingTimers.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"

namespace vell {

void ZelBarLoadingTimers::start() {
    requireMainActor();
    cacheGracePeriodActive.set(true);
    loadingTimedOut.set(false);
    task_ = startTask(RunLoop::main(), run(), TaskPriority::userInitiated);
}

// Cancelled only by a new start, which sets both flags again, or by the timers' end: either way nothing is left to
// step, so a cancelled wait ends the task.
Task<void> ZelBarLoadingTimers::run() {
    try {
        co_await sleep(kGracePeriod);
        cacheGracePeriodActive.set(false);
        co_await sleep(kTimeOutAfterGrace);
        loadingTimedOut.set(true);
    } catch (const CancellationError&) {
    }
}

}  // namespace vell
