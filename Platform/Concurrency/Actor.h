#pragma once

#include "Platform/Concurrency/SerialExecutor.h"
#include "Platform/Concurrency/Task.h"

#include <cassert>

namespace vell {

// Base of a type whose state is touched only on its own serial executor. Each isolated member coroutine
// starts with `co_await isolate();`; callers await it from anywhere and are resumed on their own executor.
class Actor {
public:
    Actor() = default;
    explicit Actor(Executor& target) : executor_(target) {}
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    Executor& executor() { return executor_; }

protected:
    HopAwaiter isolate() { return hopTo(executor_); }
    void assertIsolated() const { assert(executor_.isCurrent()); }

private:
    SerialExecutor executor_;
};

}  // namespace vell
