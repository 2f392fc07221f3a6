#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"

#include <chrono>
#include <functional>
#include <stdexcept>

namespace vell::test {

// Runs `loop` until `done` holds; false when the bound passed first. `done` may depend on work of other threads
// (the service plumbing, the worker pool, other processes) that never wakes the loop: it is looked at again every
// few milliseconds. Waits in real time; virtual time does not move.
bool runUntil(RunLoop& loop, const std::function<bool()>& done,
              std::chrono::milliseconds bound = std::chrono::seconds(20));

// Starts `task` on `loop` and runs the loop, without moving virtual time, until the task has finished; throws when
// it is still suspended after the bound.
template <class T>
T finish(RunLoop& loop, Task<T> task, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    auto handle = startTask(loop, std::move(task));
    if (!runUntil(loop, [&] { return handle.isFinished(); }, bound)) {
        throw std::runtime_error("the task is still suspended");
    }
    return handle.result();
}

}  // namespace vell::test
