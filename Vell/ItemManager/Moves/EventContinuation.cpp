/*
 * Guards the state that a delivery cycle's waiter, arming task and tap callbacks share, so that
 * the waiter is resumed at most once. The cells hold one cycle's finished taps, post count,
 * continuation and arming task; the slot names the cycle that the taps serve now. A continuation
 * must be stored before resumeOnce() can do anything, and a slot must be released before the next
 * claim succeeds.
 */
#include "Vell/ItemManager/Moves/EventContinuation.h"

#include <algorithm>

namespace vell {

void EventContinuationCells::finish(const EventTap& tap) {
    std::lock_guard lock(finishedMutex_);
    finished_.push_back(&tap);
}

bool EventContinuationCells::hasFinished(const EventTap& tap) const {
    std::lock_guard lock(finishedMutex_);
    return std::find(finished_.begin(), finished_.end(), &tap) != finished_.end();
}

void EventContinuationCells::countPost() {
    std::lock_guard lock(postsMutex_);
    // Has no floor: from 1, a second delivery of the marker leaves -1.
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
    // The continuation is looked up first, so a call that comes before it is stored returns false
    // without using up the single claim.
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

bool EventContinuationSlot::claim(Cycle cycle) {
    std::lock_guard lock(mutex_);
    if (cycle_) return false;
    cycle_ = std::move(cycle);
    return true;
}

void EventContinuationSlot::release() {
    std::lock_guard lock(mutex_);
    cycle_.reset();
}

std::optional<EventContinuationSlot::Cycle> EventContinuationSlot::current() const {
    std::lock_guard lock(mutex_);
    // The copy shares ownership, so a callback that holds it keeps its context and cells after
    // release() empties the slot.
    return cycle_;
}

bool EventContinuationTaps::serves(EventContinuationKind cycleKind, const EventContinuationContext& context) const {
    return kind == cycleKind && pid == context.pid &&
           std::find(eventTypes.begin(), eventTypes.end(), context.event.type()) != eventTypes.end();
}

}  // namespace vell
