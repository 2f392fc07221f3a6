#pragma once

#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/SerialExecutor.h"
#include "Platform/Concurrency/Task.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>

namespace vell {

// A counting semaphore for tasks: a task that finds no permit is suspended, not blocked, and permits are
// handed over strictly first come, first served. Every user makes it with one permit and uses it as an
// asynchronous lock around work that must never overlap.
//
// Every wait or waitWithTimeout that returns normally is matched by exactly one later signal; one that
// throws (time-out or cancellation) holds no permit and must not be.
class SimpleSemaphore {
public:
    class TimeoutError : public std::runtime_error {
    public:
        TimeoutError() : std::runtime_error("semaphore wait timed out") {}
    };

    explicit SimpleSemaphore(std::int64_t value);

    // Returns holding a permit; throws CancellationError when the task is cancelled before it gets one.
    Task<void> wait();

    // As wait, but throws TimeoutError once `timeout` has passed on the continuous clock. A permit that
    // reaches a call that already timed out goes on to the next waiter.
    Task<void> waitWithTimeout(Duration timeout);

    // Gives one permit back, straight to the oldest waiter if there is one.
    Task<void> signal();

    // Permits available (zero or more), or minus the number of queued waiters.
    Task<std::int64_t> value() const;

private:
    struct Waiter {
        std::uint64_t id;
        Continuation<void> continuation;
    };

    // The actor's state. Waiting tasks keep it alive; the cancellation path holds it only weakly.
    struct Core {
        explicit Core(std::int64_t initial) : value(initial) {}
        SerialExecutor executor;
        std::int64_t value;
        std::deque<Waiter> waiters;
        std::uint64_t nextWaiterId = 1;

        void signal();
        void removeWaiter(std::uint64_t id);
    };

    enum class WaitOutcome { acquired, timedOut };

    static Task<void> waitOn(std::shared_ptr<Core> core);

    std::shared_ptr<Core> core_;
};

}  // namespace vell
