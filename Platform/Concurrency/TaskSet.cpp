#include "Platform/Concurrency/TaskSet.h"

namespace vell {

void TaskSet::add(TaskHandle<void> task) {
    std::erase_if(tasks_, [](const TaskHandle<void>& kept) { return kept.isFinished(); });
    tasks_.push_back(std::move(task));
}

}  // namespace vell
