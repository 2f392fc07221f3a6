/*
 * Keeps a callback registered on at most one loop and mode at a time, remembering the placement so
 * that destruction can undo it.
 */
#include "Platform/Concurrency/RunLoopObserver.h"

#include <cassert>

namespace vell {

RunLoopObserver::RunLoopObserver(RunLoopActivity activity, int order, std::function<void()> callback)
    : activity_(activity),
      order_(order),
      callback_(std::make_shared<const std::function<void()>>(std::move(callback))) {}

RunLoopObserver::~RunLoopObserver() {
    // A placed observer must die before its loop, on the loop's owning thread.
    if (placement_) remove(*placement_->loop, placement_->mode);
}

void RunLoopObserver::add(RunLoop& loop, RunLoopMode mode) {
    if (placement_) {
        assert(placement_->loop == &loop && placement_->mode == mode && "a run-loop observer is on one loop at a time");
        return;
    }
    // Captures the shared callable, not this, so the loop never holds a pointer to a destroyed
    // observer.
    const auto id = loop.addObserver(activity_, mode, order_, [callback = callback_] { (*callback)(); });
    placement_ = Placement{&loop, mode, id};
}

void RunLoopObserver::remove(RunLoop& loop, RunLoopMode mode) {
    // A mismatched loop or mode leaves the placement standing.
    if (!placement_ || placement_->loop != &loop || placement_->mode != mode) return;
    loop.removeObserver(placement_->id, mode);
    placement_.reset();
}

}  // namespace vell
