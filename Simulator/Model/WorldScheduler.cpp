/*
 * Wraps each job in a closure that co-owns the lock and the alive flag, so a late job can still
 * check both after the scheduler is gone.
 */
#include "Simulator/Model/WorldScheduler.h"

namespace vell::sim {

WorldScheduler::WorldScheduler(Executor& executor) : executor_(executor), state_(std::make_shared<State>()) {}

WorldScheduler::~WorldScheduler() {
    // Taking the lock waits out a job running on another thread.
    std::lock_guard lock(state_->mutex);
    state_->alive = false;
}

void WorldScheduler::post(Job job) { executor_.post(guarded(std::move(job))); }

TimerId WorldScheduler::postAfter(Duration delay, Job job) { return executor_.postAfter(delay, guarded(std::move(job))); }

void WorldScheduler::cancel(TimerId timer) { executor_.cancel(timer); }

Job WorldScheduler::guarded(Job job) const {
    return [state = state_, job = std::move(job)] {
        std::lock_guard lock(state->mutex);
        if (state->alive) job();
    };
}

}  // namespace vell::sim
