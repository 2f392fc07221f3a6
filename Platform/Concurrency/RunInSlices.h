#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/RunLoop.h"

#include <chrono>

namespace vell {

// Runs `loop` for good, as a service's main thread does: in slices of `slice`, each ended by a timer of its own,
// so the process stays alive and serves its main queue. Leaves only by what the loop's work throws.
[[noreturn]] void runInSlices(RunLoop& loop, Duration slice = std::chrono::seconds(60));

}  // namespace vell
