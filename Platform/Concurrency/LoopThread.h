#pragma once

#include "Platform/Concurrency/RunLoop.h"

#include <string>
#include <thread>

namespace vell {

// A thread of its own running a RunLoop until the LoopThread is stopped or destroyed.
class LoopThread {
public:
    explicit LoopThread(std::string name);
    ~LoopThread() { stop(); }
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    RunLoop& loop() { return *loop_; }
    // Ends the loop and waits for the thread, the LoopThread still whole meanwhile: a job under way may reach it
    // (through its owner, say) until the thread is gone. Again, it does nothing.
    void stop();

private:
    RunLoop* loop_ = nullptr;
    std::thread thread_;
};

}  // namespace vell
