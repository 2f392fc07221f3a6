/*
 * Builds a repeating timer from single delayed jobs: each tick posts the next one and then calls
 * the handler. The jobs share ownership of the state, so a tick that outlives the timer finds the
 * cancelled flag instead of freed memory.
 */
#include "Shared/Diagnostics/RepeatingTimer.h"

#include <algorithm>
#include <atomic>

namespace vell {

// Shared with the pending tick, which may already sit in the executor's queue when the timer goes away.
struct RepeatingTimer::State {
    Executor& executor;
    Duration period;
    std::function<void()> handler;
    std::atomic<bool> cancelled{false};
    std::atomic<TimerId> pending{0};
};

RepeatingTimer::RepeatingTimer(Executor& executor, Duration period, std::function<void()> handler)
    : state_(std::make_shared<State>(executor, period, std::move(handler))) {
    arm(state_, ContinuousClock::now() + period);
}

RepeatingTimer::~RepeatingTimer() {
    // Set before cancelling, so that a tick the executor can no longer take back still stops in
    // fire.
    state_->cancelled = true;
    state_->executor.cancel(state_->pending.load());
}

void RepeatingTimer::arm(const std::shared_ptr<State>& state, ContinuousInstant deadline) {
    // With a period of 10 s, a tick due at 20 that runs at 23 arms the next for 30, a delay of 7;
    // a deadline already past gives zero.
    const auto delay = std::max(deadline - ContinuousClock::now(), Duration::zero());
    state->pending = state->executor.postAfter(delay, [state, deadline] { fire(state, deadline); });
}

void RepeatingTimer::fire(const std::shared_ptr<State>& state, ContinuousInstant deadline) {
    if (state->cancelled) return;
    // Armed before the handler runs, so a handler that destroys the timer also cancels this next
    // tick.
    arm(state, deadline + state->period);
    state->handler();
}

}  // namespace vell
