#pragma once

#include "Platform/Concurrency/Executor.h"

#include <deque>
#include <memory>
#include <mutex>

namespace vell {

// Runs its jobs one at a time, in order, on a target executor (the worker pool unless told otherwise).
// The executor of an actor, and the stand-in for a serial dispatch queue.
class SerialExecutor final : public Executor {
public:
    SerialExecutor();
    explicit SerialExecutor(Executor& target);
    // Jobs still queued are dropped.
    ~SerialExecutor() override;
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    TimerId postAfter(Duration delay, Job job) override;
    void cancel(TimerId timer) override;

protected:
    void enqueue(Job job, TaskPriority priority) override;

private:
    // Shared with the drain jobs in flight, so the executor can go away while one is queued on the target.
    struct Queue {
        Executor* target;
        std::mutex mutex;
        std::deque<Job> jobs;
        bool draining = false;
        SerialExecutor* owner = nullptr;  // null once the executor is gone
    };

    static void push(const std::shared_ptr<Queue>& queue, Job job, TaskPriority priority);
    static void drain(const std::shared_ptr<Queue>& queue, TaskPriority priority);

    std::shared_ptr<Queue> queue_;
};

}  // namespace vell
