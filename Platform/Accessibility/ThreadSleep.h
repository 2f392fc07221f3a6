#pragma once

#include "Platform/Concurrency/Clock.h"

#include <cstddef>

namespace vell {

// Blocks the calling thread for `duration` on the continuous clock, the way a synchronous call waits for an
// answer that does not come. Under virtual time the thread wakes once the test has advanced time past the
// deadline from another thread; until then it counts as idle. Threads of the worker pool must not sleep this
// way under virtual time: the pool counts a sleeping job as busy, so time could never settle.
void sleepThread(Duration duration);

// How many threads are asleep in sleepThread under virtual time; a test waits for a call to block before it
// moves time.
std::size_t sleepingThreadCount();

}  // namespace vell
