#pragma once

#include "Platform/Concurrency/RunLoop.h"

#include <chrono>
#include <functional>

namespace vell::test {

// Runs `loop` until `done` holds; false when the bound passed first. `done` may depend on work of other threads
// (the service plumbing, the worker pool, other processes) that never wakes the loop: it is looked at again every
// few milliseconds. Waits in real time; virtual time does not move.
bool runUntil(RunLoop& loop, const std::function<bool()>& done,
              std::chrono::milliseconds bound = std::chrono::seconds(20));

}  // namespace vell::test
