#pragma once

#include <mutex>
#include <utility>

namespace vell {

// One value behind its own lock, held only while the value is read, replaced or briefly used.
template <class T>
class Locked {
public:
    explicit Locked(T value = T{}) : value_(std::move(value)) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

    T exchange(T value) {
        std::lock_guard lock(mutex_);
        return std::exchange(value_, std::move(value));
    }

    // Calls `body` with the value while holding the lock; `body` must not take another lock.
    template <class Body>
    decltype(auto) withLock(Body&& body) {
        std::lock_guard lock(mutex_);
        return std::forward<Body>(body)(value_);
    }

private:
    mutable std::mutex mutex_;
    T value_;
};

}  // namespace vell
