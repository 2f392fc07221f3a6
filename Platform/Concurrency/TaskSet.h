#pragma once

#include "Platform/Concurrency/TaskHandle.h"

#include <functional>
#include <vector>

namespace vell {

// The tasks an object starts and keeps for its lifetime: finished ones are let go as new ones join, and those
// still running are cancelled when the set is destroyed.
class TaskSet {
public:
    void add(TaskHandle<void> task);
    // Runs `job` on `executor` on a later turn, as a task of the set: not at all once the set has gone.
    void post(Executor& executor, std::function<void()> job);
    // Runs `work` on `executor` as a task of the set, for a caller that waits for its end: the caller's
    // cancellation is passed on to it, and the set's going cancels it, so the caller resumes (with the work's
    // error, if any) once the work has given up, whichever of the two ends first.
    Task<void> run(Executor& executor, Task<void> work);

private:
    std::vector<TaskHandle<void>> tasks_;
};

}  // namespace vell
