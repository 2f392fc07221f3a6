#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskPriority.h"

#include <cstdint>
#include <functional>

namespace vell {

using Job = std::function<void()>;

// Identifies a delayed job so it can be cancelled before it runs. Zero is never a valid identifier.
using TimerId = std::uint64_t;

// Something that runs jobs: a thread's run loop, an actor's serial queue, the worker pool.
class Executor {
public:
    virtual ~Executor() = default;

    void post(Job job) { enqueue(std::move(job), TaskPriority::medium); }
    void post(Job job, TaskPriority priority) { enqueue(std::move(job), priority); }

    // Runs the job once the delay has passed on the continuous clock (virtual in tests).
    virtual TimerId postAfter(Duration delay, Job job) = 0;

    // Cancels a delayed job that has not started yet. Safe from any thread; unknown ids are ignored.
    virtual void cancel(TimerId timer) = 0;

    // True when the calling thread is running this executor's code.
    virtual bool isCurrent() const { return current() == this; }

    // The executor whose job runs on this thread, or nullptr outside any job.
    static Executor* current();

protected:
    virtual void enqueue(Job job, TaskPriority priority) = 0;

    // Marks this executor as the current one for the calling thread while a job runs.
    class CurrentScope {
    public:
        explicit CurrentScope(Executor* executor);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        Executor* previous_;
    };
};

}  // namespace vell
