#pragma once

#include "Platform/Concurrency/WorkerPool.h"

namespace vell {

// The stand-in for a global concurrent dispatch queue of one quality of service: its jobs run on the worker pool,
// any number at once, ahead of work of lower priority. Made on first use and never released, so handlers that
// arrive late (after their owner has gone) still find their queue.
class GlobalQueue final : public Executor {
public:
    // The queue of user-interactive work: the highest priority.
    static GlobalQueue& userInteractive() {
        static auto* const queue = new GlobalQueue(TaskPriority::high);
        return *queue;
    }
    // The queue of work the user waits for the result of.
    static GlobalQueue& userInitiated() {
        static auto* const queue = new GlobalQueue(TaskPriority::userInitiated);
        return *queue;
    }

    TimerId postAfter(Duration delay, Job job) override {
        return WorkerPool::shared().postAfter(delay, [this, job = std::move(job)]() mutable { post(std::move(job)); });
    }

    void cancel(TimerId timer) override { WorkerPool::shared().cancel(timer); }

protected:
    void enqueue(Job job, TaskPriority) override { WorkerPool::shared().post(std::move(job), priority_); }

private:
    explicit GlobalQueue(TaskPriority priority) : priority_(priority) {}

    const TaskPriority priority_;
};

}  // namespace vell
