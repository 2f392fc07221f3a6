#include "Platform/Concurrency/TaskSet.h"

#include "Platform/Concurrency/TaskContext.h"

namespace vell {

namespace {

Task<void> runUnlessCancelled(std::function<void()> job) {
    if (!isTaskCancelled()) job();
    co_return;
}

}  // namespace

void TaskSet::add(TaskHandle<void> task) {
    std::erase_if(tasks_, [](const TaskHandle<void>& kept) { return kept.isFinished(); });
    tasks_.push_back(std::move(task));
}

void TaskSet::post(Executor& executor, std::function<void()> job) {
    add(startTask(executor, runUnlessCancelled(std::move(job))));
}

}  // namespace vell
