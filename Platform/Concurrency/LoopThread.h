#pragma once

#include "Platform/Concurrency/RunLoop.h"

#include <string>
#include <thread>

namespace vell {

// A thread of its own running a RunLoop until the LoopThread is destroyed.
class LoopThread {
public:
    explicit LoopThread(std::string name);
    ~LoopThread();
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    RunLoop& loop() { return *loop_; }

private:
    RunLoop* loop_ = nullptr;
    std::thread thread_;
};

}  // namespace vell
