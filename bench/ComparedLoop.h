#pragma once

#include <benchmark/benchmark.h>

namespace vell::bench {

// An event loop measured on what every actor hop, debounce, time-out and posted job of the system pays.
struct ComparedLoop {
    using Operation = void (*)(benchmark::State&);

    const char* name;
    Operation timerScheduleAndCancel;  // a timer 10 s out, cancelled before it can fire
    Operation postAndRun;              // a job posted on the loop's own thread, then run there without waiting
    Operation crossThreadRoundTrip;    // a job posted to another thread's loop, which posts one back
};

// The run loop itself, then its peers.
ComparedLoop vellRunLoop();
ComparedLoop asioLoop();
ComparedLoop uvLoop();

}  // namespace vell::bench
