#include "Vell/App/AppDelegate.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/App/AppState.h"

// Quitting waits for the items parked off-screen to come back. The item manager's restore is given the 2 s as its
// allowance, so at 2 s it starts no further move and ends the one under way; that is when it is told to stop
// after its current item. Replying while that move still held its press would leave the press down as the
// process ends, so the reply waits for the restore's return, bounded at 2.8 s, before the 3 s after which
// another instance ends this one by force.

namespace vell {

namespace {

constexpr Duration kAfterTimeOut = AppDelegate::kLatestTerminationReply - AppDelegate::kRestoreAllowance;

}  // namespace

TerminateReply AppDelegate::applicationShouldTerminate() {
    requireMainActor();
    handleTerminationRequest();
    return TerminateReply::later;
}

void AppDelegate::applicationWillTerminate() {
    requireMainActor();
    diagLog_.info("Application will terminate");
    if (MenuBarManager* menuBar = appState_->menuBarManager()) menuBar->searchPanel().applicationWillTerminate();
}

void AppDelegate::handleTerminationRequest() {
    // A pending attempt answers; once answered, the application is ending.
    if (isPreparingForTermination_ || hasRepliedToTerminationRequest_) return;
    appState_->itemManager().beginTermination();
    if (appState_->isRestarting.get()) {
        // The new instance's single-instance check asks this one to quit; a restore now would be cut mid-drag by
        // the restart's own exit while the new instance starts moving items.
        diagLog_.info("Application asked to terminate while restarting - terminating without restoring blocked items");
        hasRepliedToTerminationRequest_ = true;
        termination_.reply();
        return;
    }
    terminationAttemptID_ = UUID::random();
    terminationTimeoutTask_ = {};
    isPreparingForTermination_ = true;
    hasRepliedToTerminationRequest_ = false;
    restoreTimedOut_ = false;
    diagLog_.info("Application asked to terminate - restoring blocked items asynchronously");
    // Never cancelled while the delegate lives: a restore that ends after the reply finds the reply given.
    restoreTask_ = startTask(RunLoop::main(), restoreBeforeTermination(*this, terminationAttemptID_));
    terminationTimeoutTask_ = startTask(RunLoop::main(), watchTermination(*this, terminationAttemptID_));
}

Task<void> AppDelegate::restoreBeforeTermination(AppDelegate& delegate, UUID attempt) {
    auto restoring = delegate.termination_.restoreBlockedItems(kRestoreAllowance);
    co_await std::move(restoring);
    if (delegate.terminationAttemptID_ == attempt) delegate.finishTermination();
}

// Cancelled by the reply: a cancelled wait ends the watch.
Task<void> AppDelegate::watchTermination(AppDelegate& delegate, UUID attempt) {
    co_await sleepUnlessCancelled(kRestoreAllowance);
    if (isTaskCancelled() || delegate.terminationAttemptID_ != attempt) co_return;
    delegate.restoreTimedOut_ = true;
    delegate.diagLog_.warning("Blocked item restore operation timed out during app termination");
    co_await sleepUnlessCancelled(kAfterTimeOut);
    if (isTaskCancelled() || delegate.terminationAttemptID_ != attempt) co_return;
    delegate.finishTermination();
}

void AppDelegate::finishTermination() {
    if (hasRepliedToTerminationRequest_) return;
    hasRepliedToTerminationRequest_ = true;
    isPreparingForTermination_ = false;
    // When the watch itself replies, cancelling it only ends it once this call has returned to it.
    terminationTimeoutTask_ = {};
    if (!restoreTimedOut_) diagLog_.info("Blocked item restore operation completed during app termination");
    termination_.reply();
}

}  // namespace vell
