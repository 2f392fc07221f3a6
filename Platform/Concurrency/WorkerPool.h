#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/LoopThread.h"
#include "Platform/Concurrency/TimeParticipant.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace vell {

// A fixed set of threads running jobs highest priority first; the home of detached tasks and actors.
class WorkerPool final : public Executor, private detail::TimeParticipant {
public:
    explicit WorkerPool(std::size_t threadCount);
    // Runs what is already queued, then joins the threads.
    ~WorkerPool() override;

    // The process-wide pool, one thread per core (at least two).
    static WorkerPool& shared();

    TimerId postAfter(Duration delay, Job job) override;
    void cancel(TimerId timer) override;

protected:
    void enqueue(Job job, TaskPriority priority) override;

private:
    bool isIdle(ContinuousInstant now) const override;
    std::optional<ContinuousInstant> earliestDeadline() const override { return std::nullopt; }
    void timeAdvanced() override {}
    std::string participantName() const override { return "the worker pool"; }

    void workerMain();
    bool hasQueuedJobLocked() const;
    Job takeHighestPriorityJobLocked();

    mutable std::mutex mutex_;
    std::condition_variable wakeWorker_;
    std::array<std::deque<Job>, kTaskPriorityCount> queues_;
    std::size_t activeJobs_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    LoopThread timers_{"vell.pool.timers"};  // delayed jobs wait here, then join the queue
};

}  // namespace vell
