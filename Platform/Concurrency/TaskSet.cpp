/*
 * Jobs and tasks started here end up in add, which lets finished handles go before it keeps the
 * new one. Only run makes its caller wait, and it does so on the task's own state rather than
 * through the set.
 */
#include "Platform/Concurrency/TaskSet.h"

#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/TaskContext.h"

namespace vell {

namespace {

Task<void> runUnlessCancelled(std::function<void()> job) {
    if (!isTaskCancelled()) job();
    co_return;
}

Task<void> untilEnded(TaskHandle<void>::ValueAwaiter ending) { co_await ending; }

}  // namespace

void TaskSet::add(TaskHandle<void> task) {
    std::erase_if(tasks_, [](const TaskHandle<void>& kept) { return kept.isFinished(); });
    tasks_.push_back(std::move(task));
}

void TaskSet::post(Executor& executor, std::function<void()> job) {
    add(startTask(executor, runUnlessCancelled(std::move(job))));
}

// Nothing of the set is touched once the caller waits: the set may go first.
Task<void> TaskSet::run(Executor& executor, Task<void> work) {
    TaskHandle<void> task = startTask(executor, std::move(work));
    // Taken before the handle moves into the set, which leaves task unusable.
    TaskHandle<void>::ValueAwaiter ending = task.value();
    add(std::move(task));
    auto waiting = withTaskCancellationHandler(untilEnded(ending), [state = ending.state] { state->context().cancel(); });
    co_await std::move(waiting);
}

}  // namespace vell
