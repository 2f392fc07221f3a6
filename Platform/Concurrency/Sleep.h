#pragma once

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/Task.h"

#include <atomic>

namespace vell {

namespace detail {

// Whoever claims it first (the timer or the cancellation) resumes the sleeper; the other does nothing.
// Everything the two sides share lives here, not in the coroutine frame, which may be resumed (and gone)
// on another thread before await_suspend has returned.
struct SleepState {
    std::atomic<bool> claimed{false};
    bool cancelled = false;
    std::coroutine_handle<> sleeper;
    Executor* executor = nullptr;
    std::shared_ptr<TaskContext> context;
    TimerId timer = 0;
    std::atomic<bool> timerArmed{false};
    std::atomic<TaskContext::HandlerId> handlerId{0};

    bool claim() { return !claimed.exchange(true, std::memory_order_acq_rel); }
};

struct SleepAwaiter {
    Duration duration;
    std::shared_ptr<SleepState> state = std::make_shared<SleepState>();

    bool await_ready() const noexcept { return false; }

    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> self) {
        auto& promise = promiseOf(self);
        // `this` lives in the sleeper's frame and must not be touched once the sleeper can be resumed.
        const auto shared = state;
        const Duration delay = duration;
        shared->sleeper = self;
        shared->executor = promise.executor;
        shared->context = promise.context;
        if (shared->context && shared->context->isCancelled()) {
            shared->cancelled = true;
            return false;
        }
        if (shared->context) {
            shared->handlerId = shared->context->addCancellationHandler([shared] {
                if (!shared->claim()) return;
                shared->cancelled = true;
                if (shared->timerArmed.load(std::memory_order_acquire)) shared->executor->cancel(shared->timer);
                resumeOn(*shared->executor, shared->sleeper, shared->context);
            });
            if (shared->claimed.load(std::memory_order_acquire)) return true;  // cancelled meanwhile
        }
        shared->timer = shared->executor->postAfter(delay, [shared] {
            if (shared->claim()) resumeJob(shared->sleeper, shared->context)();
        });
        shared->timerArmed.store(true, std::memory_order_release);
        return true;
    }

    void await_resume() {
        const auto handlerId = state->handlerId.load(std::memory_order_acquire);
        if (state->context && handlerId != 0) state->context->removeCancellationHandler(handlerId);
        if (state->cancelled) throw CancellationError();
    }
};

}  // namespace detail

// `co_await sleep(d)` suspends the task for `d` on the continuous clock (virtual in tests). Throws
// CancellationError when the task is or becomes cancelled, at once, without waiting out the delay.
inline detail::SleepAwaiter sleep(Duration duration) { return detail::SleepAwaiter{duration}; }

// As sleep(d), but a task that is or becomes cancelled stops waiting and goes on instead of throwing.
inline Task<void> sleepUnlessCancelled(Duration duration) {
    try {
        co_await sleep(duration);
    } catch (const CancellationError&) {
    }
}

}  // namespace vell
