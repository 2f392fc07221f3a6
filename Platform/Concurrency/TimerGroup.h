#pragma once

#include "Platform/Concurrency/Executor.h"

#include <memory>

namespace vell::detail {

// Delayed jobs on one executor that can be dropped together. A dropped job never runs, even when its timer
// was already due and about to run on another thread; so after cancelAll() returns on the executor, none of
// the dropped jobs runs there. Destroying the group drops its jobs.
class TimerGroup {
public:
    explicit TimerGroup(Executor& executor);
    ~TimerGroup();
    TimerGroup(const TimerGroup&) = delete;
    TimerGroup& operator=(const TimerGroup&) = delete;

    void add(Duration delay, Job job);

    // Drops every pending job and adds this one, as one step: of two concurrent calls, one job survives.
    void replaceAll(Duration delay, Job job);

    void cancelAll();

private:
    struct State;

    void schedule(Duration delay, Job job, bool dropPending);

    Executor& executor_;
    const std::shared_ptr<State> state_;
};

}  // namespace vell::detail
