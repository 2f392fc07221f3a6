#pragma once

#include "Platform/Concurrency/Race.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Foundation/TaskTimeoutError.h"

#include <optional>

namespace vell {

namespace detail {

// The timer side of the race: throws TaskTimeoutError once `duration` has passed, or CancellationError when
// cancelled first. It never produces a value.
template <class T>
Task<T> timeoutAfter(Duration duration) {
    co_await sleep(duration);
    throw TaskTimeoutError();
}

}  // namespace detail

// Runs `operation` against a timer of `duration` on the continuous clock: the operation's value or error when
// it ends first, TaskTimeoutError when the timer does. The loser is cancelled and awaited before this returns,
// so an operation that runs out of time is stopped, not abandoned. `tolerance` is how much later than `duration`
// the timer may fire (none: not at all); the platform's timers fire at their deadline, which every tolerance
// allows, so a tolerance never lengthens the race.
template <class T>
Task<T> withTimeout(Duration duration, [[maybe_unused]] std::optional<Duration> tolerance, Task<T> operation) {
    auto timer = detail::timeoutAfter<T>(duration);
    auto contest = race(std::move(operation), std::move(timer));
    co_return co_await std::move(contest);
}

}  // namespace vell
