#pragma once

#include "Platform/Concurrency/Continuation.h"

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace vell {

// Holds one suspended caller for the parties that may end its wait (a reply, a cancellation, a failed send).
// Whoever takes the continuation out first resumes it; the others find the cell empty and do nothing.
template <class T>
class ContinuationCell {
public:
    void put(Continuation<T> continuation) {
        std::lock_guard lock(mutex_);
        continuation_.emplace(std::move(continuation));
    }

    std::optional<Continuation<T>> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(continuation_, std::nullopt);
    }

    // Resumes the caller with `value` unless someone else already has.
    void resume(T value) {
        if (auto continuation = take()) continuation->resume(std::move(value));
    }

    // Resumes the caller with `error` thrown unless someone else already has.
    void resumeThrowing(std::exception_ptr error) {
        if (auto continuation = take()) continuation->resumeThrowing(std::move(error));
    }

private:
    std::mutex mutex_;
    std::optional<Continuation<T>> continuation_;
};

}  // namespace vell
