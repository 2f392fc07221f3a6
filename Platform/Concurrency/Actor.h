#pragma once

#include "Platform/Concurrency/Confinement.h"
#include "Platform/Concurrency/SerialExecutor.h"
#include "Platform/Concurrency/Task.h"

namespace vell {

// Base of a type whose state is touched only on its own serial executor. Each isolated member coroutine
// starts with `co_await isolate();`; callers await it from anywhere and are resumed on their own executor. Code
// that must already be isolated checks it with `requireOn(executor(), ...)`.
class Actor {
public:
    Actor() = default;
    explicit Actor(Executor& target) : executor_(target) {}
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    Executor& executor() { return executor_; }

protected:
    HopAwaiter isolate() { return hopTo(executor_); }

private:
    SerialExecutor executor_;
};

}  // namespace vell
