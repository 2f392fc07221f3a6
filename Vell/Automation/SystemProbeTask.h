#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskPriority.h"
#include "Platform/Concurrency/WorkerPool.h"

#include <type_traits>
#include <utility>

namespace vell {

template <class Probe>
Task<std::invoke_result_t<Probe&>> runSystemProbe(Probe probe) {
    co_return probe();
}

// A blocking probe of the machine, run on the worker pool at utility priority; its handle, to await.
template <class Probe>
TaskHandle<std::invoke_result_t<Probe&>> startSystemProbe(Probe probe) {
    return startTask(WorkerPool::shared(), runSystemProbe(std::move(probe)), TaskPriority::utility);
}

}  // namespace vell
