/*
 * Jobs wait in a shared queue, and a drain job posted to the target takes one, runs it and posts
 * itself again while more remain. The draining flag keeps at most one drain job outstanding, which
 * is what makes execution serial. Drain jobs and timers hold the queue rather than the executor,
 * and a null owner tells them it is gone.
 */
#include "Platform/Concurrency/SerialExecutor.h"

#include "Platform/Concurrency/WorkerPool.h"

namespace vell {

SerialExecutor::SerialExecutor() : SerialExecutor(WorkerPool::shared()) {}

SerialExecutor::SerialExecutor(Executor& target) : queue_(std::make_shared<Queue>()) {
    queue_->target = &target;
    queue_->owner = this;
}

SerialExecutor::~SerialExecutor() {
    std::deque<Job> dropped;  // destroyed after the lock is released: their captures may post here
    std::lock_guard lock(queue_->mutex);
    queue_->owner = nullptr;
    dropped.swap(queue_->jobs);
}

void SerialExecutor::enqueue(Job job, TaskPriority priority) { push(queue_, std::move(job), priority); }

void SerialExecutor::push(const std::shared_ptr<Queue>& queue, Job job, TaskPriority priority) {
    {
        std::lock_guard lock(queue->mutex);
        if (!queue->owner) return;
        queue->jobs.push_back(std::move(job));
        if (queue->draining) return;
        queue->draining = true;
    }
    queue->target->post([queue, priority] { drain(queue, priority); }, priority);
}

// One job per visit to the target, so a busy actor shares the pool fairly with others.
void SerialExecutor::drain(const std::shared_ptr<Queue>& queue, TaskPriority priority) {
    Job job;
    SerialExecutor* owner = nullptr;
    {
        std::lock_guard lock(queue->mutex);
        if (queue->jobs.empty() || !queue->owner) {
            queue->draining = false;
            return;
        }
        job = std::move(queue->jobs.front());
        queue->jobs.pop_front();
        owner = queue->owner;
    }
    {
        CurrentScope scope(owner);
        job();
    }
    // Captures are destroyed outside the lock and while draining is still set, so a job they post
    // is only appended and the check below finds it.
    job = nullptr;
    {
        std::lock_guard lock(queue->mutex);
        if (queue->jobs.empty() || !queue->owner) {
            queue->draining = false;
            return;
        }
    }
    // The priority stays that of the push that began this run of drains; a more urgent job queued
    // later does not raise it.
    queue->target->post([queue, priority] { drain(queue, priority); }, priority);
}

TimerId SerialExecutor::postAfter(Duration delay, Job job) {
    return queue_->target->postAfter(delay, [queue = queue_, job = std::move(job)]() mutable {
        push(queue, std::move(job), TaskPriority::medium);
    });
}

void SerialExecutor::cancel(TimerId timer) { queue_->target->cancel(timer); }

}  // namespace vell
