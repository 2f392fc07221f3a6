#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Vell/Foundation/WithTimeout.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace vell {

// Thrown by every wait of a move once the move's time budget is spent.
class MoveDeadlineExceeded : public std::exception {
public:
    const char* what() const noexcept override { return "MoveDeadlineExceeded"; }
};

// The time budget of one move transaction, shared by each of its steps and by a move started from inside it. The
// remaining budget is read afresh at every use; none left, zero included, is spent.
class MoveTransactionBudget {
public:
    using ElapsedProvider = std::function<Duration()>;
    // Sleeps; throws when the task is cancelled.
    using Sleeper = std::function<Task<void>(Duration)>;

    static constexpr Duration defaultLimit = std::chrono::seconds(8);

    MoveTransactionBudget(Duration limit, ElapsedProvider elapsedProvider, Sleeper sleeper);
    // `limit` measured from now on the continuous clock, sleeping on it.
    static MoveTransactionBudget startingNow(Duration limit = defaultLimit);

    // The budget bound to the current task by the transaction that runs it, if any.
    static std::optional<MoveTransactionBudget> current();
    // Runs `body` with this budget bound as the current one.
    Task<void> bindingCurrent(Task<void> body) const;

    Duration limit() const { return limit_; }
    Duration remaining() const;

    // Sleeps `duration`, or only the remainder when less is left and then throws MoveDeadlineExceeded; throws it
    // also when the budget is spent before or after the sleep. A cancelled sleep's error passes unchanged.
    Task<void> sleepWithinBudget(Duration duration) const;
    // The limit of the next of `waits` waits sharing the remaining budget (at least one), at most `cap`.
    Duration perAttemptBudget(Duration cap, std::int64_t waits) const;
    // How long a move waits to be admitted: the remaining budget, at most 15 s.
    Duration admissionWaitLimit() const;
    // Throws MoveDeadlineExceeded when nothing is left.
    void throwIfSpent() const;

private:

    Duration limit_;
    ElapsedProvider elapsedProvider_;
    Sleeper sleeper_;
};

// The operation's value or error when it ends within `timeout`, else TaskTimeoutError; returns only once both the
// operation and the timer have ended.
template <class T>
Task<T> raceAgainstTimeout(Duration timeout, Task<T> operation) {
    return withTimeout(timeout, std::nullopt, std::move(operation));
}

// The step's value or error, except that a step failing once the budget is spent fails with MoveDeadlineExceeded.
template <class T>
Task<T> chargedToBudget(MoveTransactionBudget budget, Task<T> step) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(step);
        } else {
            co_return co_await std::move(step);
        }
    } catch (...) {
        budget.throwIfSpent();
        throw;
    }
}

}  // namespace vell
