#pragma once

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/Continuation.h"

#include <cassert>
#include <mutex>
#include <optional>

namespace vell::detail {

// Hands values from a publisher to one consuming task. It holds at most one value not yet taken (a newer
// one replaces it) and the consumer's continuation while it waits; once closed, the consumer gets the held
// value, if any, then the end (nullopt).
template <class T>
class CoalescingMailbox {
public:
    using Waiter = Continuation<std::optional<T>>;

    void put(const T& value) {
        std::optional<Waiter> waiter;
        {
            std::lock_guard lock(mutex_);
            if (!waiter_) {
                latest_ = value;
                return;
            }
            waiter = std::exchange(waiter_, std::nullopt);
        }
        waiter->resume(value);
    }

    void close() {
        std::optional<Waiter> waiter;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            waiter = std::exchange(waiter_, std::nullopt);
        }
        if (waiter) waiter->resume(std::nullopt);
    }

    // Resumes `waiter` at once with the held value or the end, or with CancellationError when `task` is
    // cancelled; otherwise keeps it until a value, the end or abandonWait() comes.
    void take(Waiter waiter, const TaskContext& task) {
        std::unique_lock lock(mutex_);
        if (latest_ || closed_) {
            auto value = std::exchange(latest_, std::nullopt);
            lock.unlock();
            waiter.resume(std::move(value));
        } else if (task.isCancelled()) {
            // Checked under the lock: a cancellation that comes later finds the waiter stored and abandons it.
            lock.unlock();
            waiter.resumeThrowing(std::make_exception_ptr(CancellationError()));
        } else {
            assert(!waiter_ && "a mailbox has one consumer at a time");
            waiter_ = std::move(waiter);
        }
    }

    // The consuming task was cancelled: it stops waiting with CancellationError.
    void abandonWait() {
        std::optional<Waiter> waiter;
        {
            std::lock_guard lock(mutex_);
            waiter = std::exchange(waiter_, std::nullopt);
        }
        if (waiter) waiter->resumeThrowing(std::make_exception_ptr(CancellationError()));
    }

private:
    std::mutex mutex_;
    std::optional<T> latest_;
    std::optional<Waiter> waiter_;
    bool closed_ = false;
};

}  // namespace vell::detail
