/*
 * Runs jobs on a fixed set of threads that share one mutex, one condition variable and a queue per
 * priority. A posted job enters its queue under the mutex and wakes one worker, which takes it out
 * and runs it unlocked. A delayed job waits on the timer loop first and is then posted. On
 * destruction the workers empty the queues before they are joined.
 */
#include "Platform/Concurrency/WorkerPool.h"

#include "Platform/Concurrency/TaskHandle.h"

#include <algorithm>

namespace vell {

WorkerPool::WorkerPool(std::size_t threadCount) {
    threads_.reserve(threadCount);
    for (std::size_t i = 0; i < threadCount; ++i) threads_.emplace_back([this] { workerMain(); });
    joinVirtualTime();
}

WorkerPool::~WorkerPool() {
    leaveVirtualTime();
    {
        // Set under the mutex, so that a worker that has tested its condition but is not yet
        // asleep cannot miss the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeWorker_.notify_all();
    for (auto& thread : threads_) thread.join();
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(std::max(2U, std::thread::hardware_concurrency()));
    return pool;
}

void WorkerPool::enqueue(Job job, TaskPriority priority) {
    {
        std::lock_guard lock(mutex_);
        queues_[static_cast<std::size_t>(priority)].push_back(std::move(job));
        detail::noteWorkPosted();
    }
    wakeWorker_.notify_one();
}

TimerId WorkerPool::postAfter(Duration delay, Job job) {
    return timers_.loop().postAfter(delay, [this, job = std::move(job)]() mutable { post(std::move(job)); });
}

void WorkerPool::cancel(TimerId timer) { timers_.loop().cancel(timer); }

bool WorkerPool::hasQueuedJobLocked() const {
    return std::any_of(queues_.begin(), queues_.end(), [](const auto& queue) { return !queue.empty(); });
}

Job WorkerPool::takeHighestPriorityJobLocked() {
    // The priority's value is the queue's index, so the walk starts at the back; within one queue,
    // jobs leave in the order they came.
    for (auto queue = queues_.rbegin(); queue != queues_.rend(); ++queue) {
        if (!queue->empty()) {
            Job job = std::move(queue->front());
            queue->pop_front();
            return job;
        }
    }
    return {};
}

void WorkerPool::workerMain() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wakeWorker_.wait(lock, [this] { return stopping_ || hasQueuedJobLocked(); });
        if (!hasQueuedJobLocked()) return;  // stopping and nothing left
        Job job = takeHighestPriorityJobLocked();
        // Counted in the same locked stretch that took the job out, so isIdle finds it either
        // queued or active.
        ++activeJobs_;
        lock.unlock();
        {
            CurrentScope scope(this);
            job();
        }
        job = nullptr;  // release captures before counting the job as done
        lock.lock();
        --activeJobs_;
    }
}

bool WorkerPool::isIdle(ContinuousInstant) const {
    std::lock_guard lock(mutex_);
    return activeJobs_ == 0 && !hasQueuedJobLocked();
}

void detachTask(Task<void> task, TaskPriority priority) {
    auto context = std::make_shared<TaskContext>(priority, nullptr);
    detail::launch(WorkerPool::shared(), std::move(task), std::move(context), [](detail::TaskOutcome<void>) {});
}

}  // namespace vell
