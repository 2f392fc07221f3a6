#include "Vell/ItemManager/Moves/EventContinuation.h"

namespace vell {

void EventContinuationCells::countPost() {
    std::lock_guard lock(postsMutex_);
    --remainingPosts_;
}

std::int64_t EventContinuationCells::remainingPosts() const {
    std::lock_guard lock(postsMutex_);
    return remainingPosts_;
}

void EventContinuationCells::storeContinuation(Continuation<void> continuation) {
    std::lock_guard lock(continuationMutex_);
    continuationSlot_ = std::move(continuation);
}

std::optional<Continuation<void>> EventContinuationCells::continuation() const {
    std::lock_guard lock(continuationMutex_);
    return continuationSlot_;
}

bool EventContinuationCells::claimResume() {
    std::lock_guard lock(resumeMutex_);
    return !std::exchange(didResume_, true);
}

bool EventContinuationCells::resumeOnce(std::exception_ptr error) {
    const auto waiter = continuation();
    if (!waiter || !claimResume()) return false;
    if (error) return waiter->resumeThrowing(std::move(error));
    return waiter->resume();
}

void EventContinuationCells::storeArmingTask(TaskHandle<void> task, bool cancelled) {
    std::lock_guard lock(armingMutex_);
    armingTask_ = std::move(task);  // replacing a handle cancels the task it held
    if (cancelled) armingTask_.cancel();
}

void EventContinuationCells::cancelArmingTask() {
    std::lock_guard lock(armingMutex_);
    armingTask_.cancel();
}

TaskHandle<void> EventContinuationCells::takeArmingTask() {
    std::lock_guard lock(armingMutex_);
    return std::move(armingTask_);
}

}  // namespace vell
