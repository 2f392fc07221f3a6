/*
 * The loop lives on the new thread's stack, and the constructor waits for its address.
 */
#include "Platform/Concurrency/LoopThread.h"

#include <pthread.h>

#include <future>

namespace vell {

LoopThread::LoopThread(std::string name) {
    std::promise<RunLoop*> started;
    auto ready = started.get_future();
    thread_ = std::thread([&started, name = std::move(name)] {
        // Set before the loop is made, as it records the name; Linux refuses more than 15
        // characters.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        RunLoop loop;
        started.set_value(&loop);
        loop.run();
    });
    loop_ = ready.get();
}

void LoopThread::stop() {
    if (!thread_.joinable()) return;
    loop_->stop();
    thread_.join();
}

}  // namespace vell
