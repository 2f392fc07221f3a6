#pragma once

#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/VirtualTime.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/MenuBarItemManager.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vell::test {

// A waiter for the end of a cache pass, registered with the item manager; it notes when it is resumed, and may
// then go on with more work.
class CacheWaiter {
public:
    CacheWaiter(MenuBarItemManager& manager, RunLoop& loop, VirtualTime& time,
                std::function<Task<void>()> whenResumed = nullptr)
        : handle_(startTask(loop, wait(manager, state_, std::move(whenResumed)))) {
        time.runUntilIdle();
    }
    std::int64_t token() const { return state_->token; }
    bool resumed() const { return state_->resumed; }

private:
    // Shared with the waiting task, which may be resumed after the waiter is gone.
    struct State {
        std::int64_t token = 0;
        bool resumed = false;
    };

    static Task<void> wait(MenuBarItemManager& manager, std::shared_ptr<State> state,
                           std::function<Task<void>()> whenResumed) {
        co_await withContinuation<void>([&](Continuation<void> continuation) {
            state->token = manager.cachePipeline().addBackgroundCacheWaiter(continuation);
        });
        state->resumed = true;
        if (!whenResumed) co_return;
        auto next = whenResumed();
        co_await std::move(next);
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
    TaskHandle<void> handle_;
};

}  // namespace vell::test
