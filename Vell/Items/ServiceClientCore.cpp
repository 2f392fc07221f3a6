/*
 * Keeps a service supplied with its logging configuration through a retry loop, and owns the
 * session, flags and background tasks that the loop depends on. A dropped session raises an atomic
 * flag, which loggingSync() turns into an owed configuration the next time the main actor looks.
 * The loop takes the owed mark before each attempt, and a failed attempt puts it back.
 */
#include "Vell/Items/ServiceClientCore.h"

#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"

#include <utility>

namespace vell {

// Members are initialised in declaration order, so logger_ copies the pointer before log_ moves it
// away.
ServiceClientCore::ServiceClientCore(std::shared_ptr<DiagnosticLogger> logger, std::string category,
                                     std::string serviceName, ServiceSession::Texts texts)
    : logger_(logger),
      log_(std::move(category), std::move(logger)),
      sessionDropped_(std::make_shared<std::atomic<bool>>(false)),
      closed_(std::make_shared<std::atomic<bool>>(false)),
      // A dropped session means a new service process may be listening next: it is owed the configuration again.
      session_(std::make_unique<ServiceSession>(std::move(serviceName), GlobalQueue::userInteractive(), log_,
                                                std::move(texts), [dropped = sessionDropped_] { *dropped = true; })) {}

// Raised before any member is destroyed, so a loop that wakes during or after the teardown already
// sees it.
ServiceClientCore::~ServiceClientCore() { *closed_ = true; }

void ServiceClientCore::runInBackground(Task<void> task) { background_.add(startTask(mainExecutor(), std::move(task))); }

ServiceClientCore::LoggingSyncState& ServiceClientCore::loggingSync() {
    requireMainActor();
    // Reads and clears the flag in one step, so a drop raised just afterwards is kept for the next
    // call.
    if (sessionDropped_->exchange(false)) loggingSync_.isPending = true;
    return loggingSync_;
}

Task<void> ServiceClientCore::syncLogging(SyncSchedule schedule, std::function<Task<bool>()> attempt) {
    // A copy held by the coroutine itself, readable even when the client is gone.
    const auto closed = closed_;
    if (!loggingSync().claim()) co_return;
    if (!loggingSync().takePendingOrFinish()) co_return;
    int attemptsLeft = schedule.attempts;
    for (;;) {
        auto sending = attempt();
        const bool accepted = co_await std::move(sending);
        if (accepted) {
            // A sync asked for while this attempt was in flight gets one more round, with a fresh count.
            if (!loggingSync().takePendingOrFinish()) co_return;
            attemptsLeft = schedule.attempts;
            continue;
        }
        if (giveUpAfterFailure(attemptsLeft)) co_return;
        auto pause = sleepUnlessCancelled(schedule.retryDelay);
        co_await std::move(pause);
        // Must precede every use of a member, since the client may have been destroyed during the
        // pause.
        if (*closed) co_return;
        if (!loggingSync().takePendingOrFinish()) co_return;  // another exchange sent the configuration meanwhile
        --attemptsLeft;
    }
}

// With 3 attempts, failures arrive here with 3, 2 and 1 left; the last gives 1 - 1 = 0 and ends
// the loop, after three tries and two pauses.
bool ServiceClientCore::giveUpAfterFailure(int attemptsLeft) {
    LoggingSyncState& state = loggingSync();
    // Set before the count is tested, so the retry after the pause, or a later sync, finds the
    // configuration still owed.
    state.isPending = true;
    if (attemptsLeft - 1 > 0) return false;
    state.isSending = false;
    return true;
}

}  // namespace vell
