#pragma once

#include "Platform/Concurrency/RunLoop.h"

#include <functional>

namespace vell {

// SIGINT and SIGTERM as requests to quit: blocked for the process and read from a descriptor that the main run
// loop watches, so the handler runs on the main thread as any other job does, never inside a signal handler.
// Made before any other thread starts, which then inherit the blocked signals; the signals are unblocked
// again when it goes. Main thread only.
class QuitSignals {
public:
    QuitSignals(RunLoop& loop, std::function<void()> onQuitRequest);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void readPending();

    RunLoop& loop_;
    std::function<void()> onQuitRequest_;
    int descriptor_ = -1;
    WatchId watch_{};
};

}  // namespace vell
