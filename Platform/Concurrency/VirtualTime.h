#pragma once

#include "Platform/Concurrency/Clock.h"

#include <mutex>

namespace vell {

// Virtual time for tests. While one is alive every clock read and every timer of the process uses it:
// nothing becomes due until the test advances time, and advancing runs every timer, sleep and time-out due
// by then, in deadline order, with no real waiting. Make it before the loops and timers it should drive.
class VirtualTime final {
public:
    // 2026-01-01 00:00:00 UTC unless told otherwise.
    explicit VirtualTime(WallInstant wallStart = defaultWallStart());
    ~VirtualTime();
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    ContinuousInstant continuousNow() const;
    WallInstant wallNow() const;

    // Moves both clocks forward by `duration`, running everything that becomes due on the way. Work posted to
    // other threads' loops and the worker pool is waited for at every step; the calling thread's loop is run
    // in place. Must be called on a thread that has a RunLoop.
    void advance(Duration duration);

    // Runs all work that is ready now, on every executor, without moving time.
    void runUntilIdle();

    // Sets the calendar without moving the continuous clock (the user changed the date).
    void setWallTime(WallInstant wall);

    static WallInstant defaultWallStart();

private:
    void settle();
    bool allIdle() const;
    void moveTo(ContinuousInstant instant);

    std::mutex mutex_;  // one writer of the process's virtual instants at a time
};

}  // namespace vell
