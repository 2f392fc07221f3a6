#pragma once

#include "Platform/Concurrency/Executor.h"

#include <memory>
#include <mutex>

namespace vell::sim {

// Runs the world's own work (event delivery, delayed events, time-outs) on the executor the world was given,
// each job under the world's lock. Jobs still queued when the world goes away do nothing.
class WorldScheduler {
public:
    explicit WorldScheduler(Executor& executor);
    ~WorldScheduler();
    WorldScheduler(const WorldScheduler&) = delete;
    WorldScheduler& operator=(const WorldScheduler&) = delete;

    // Callers on other threads hold it around every use of the world.
    std::recursive_mutex& mutex() { return state_->mutex; }

    void post(Job job);
    TimerId postAfter(Duration delay, Job job);
    void cancel(TimerId timer);

private:
    struct State {
        std::recursive_mutex mutex;
        bool alive = true;
    };

    Job guarded(Job job) const;

    Executor& executor_;
    std::shared_ptr<State> state_;
};

}  // namespace vell::sim
