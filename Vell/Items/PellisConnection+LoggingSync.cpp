#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Vell/Items/PellisConnection.h"

namespace vell::Pellis {

Task<void> Connection::syncLogging() {
    VELL_ASSERT_MAIN_ACTOR();
    if (!loggingSync_->withLock([](LoggingSyncState& state) { return state.claim(); })) co_return;
    if (!takePendingOrFinish()) co_return;
    int attemptsLeft = kLoggingSyncAttempts;
    for (;;) {
        auto attempt = sendLoggingConfiguration();
        const bool accepted = co_await std::move(attempt);
        if (accepted) {
            // A sync asked for while this attempt was in flight gets one more round, with a fresh count.
            if (!takePendingOrFinish()) co_return;
            attemptsLeft = kLoggingSyncAttempts;
            continue;
        }
        if (giveUpAfterFailure(attemptsLeft)) co_return;
        // A cancelled caller does not wait the pause out; it goes on at once.
        auto pause = sleepUnlessCancelled(kLoggingSyncRetryDelay);
        co_await std::move(pause);
        if (!takePendingOrFinish()) co_return;  // start() sent the configuration meanwhile
        --attemptsLeft;
    }
}

bool Connection::takePendingOrFinish() {
    return loggingSync_->withLock([](LoggingSyncState& state) { return state.takePendingOrFinish(); });
}

// Keeps the configuration owed; true, ending the loop, when that was the last attempt.
bool Connection::giveUpAfterFailure(int attemptsLeft) {
    return loggingSync_->withLock([attemptsLeft](LoggingSyncState& state) {
        state.isPending = true;
        if (attemptsLeft - 1 > 0) return false;
        state.isSending = false;
        return true;
    });
}

bool Connection::isLoggingPending() const {
    return loggingSync_->withLock([](LoggingSyncState& state) { return state.isPending; });
}

void Connection::syncLoggingInBackground() { startTask(mainExecutor(), syncLogging()).detach(); }

}  // namespace vell::Pellis
