#pragma once

#include "Platform/Concurrency/AsyncValues.h"
#include "Platform/Concurrency/Broadcast.h"
#include "Platform/Concurrency/PassthroughSubject.h"

#include <concepts>
#include <variant>
#include <vector>

namespace vell {

// When an observable property tells its observers about a set().
enum class Notify {
    onChange,  // only when the new value differs (==) from the current one; types without == always notify
    always,
};

namespace detail {
// Whether values can be compared to skip a repeat: std::vector declares == for any element, so look inside.
template <class T>
inline constexpr bool kComparesForNotify = std::equality_comparable<T>;
template <class Element, class Allocator>
inline constexpr bool kComparesForNotify<std::vector<Element, Allocator>> = kComparesForNotify<Element>;
}  // namespace detail

// A property whose changes can be observed: by callback, as a publisher, or as an asynchronous sequence.
// Safe to get and set from any thread; observers are called outside any lock.
template <class T>
class Observable {
public:
    explicit Observable(T initial, Notify notify = Notify::onChange)
        : notify_(notify), broadcast_(std::make_shared<detail::Broadcast<T>>(std::optional<T>(std::move(initial)))) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    ~Observable() { ended_.send({}); }

    T get() const { return broadcast_->current(); }

    void set(T value) {
        if constexpr (detail::kComparesForNotify<T>) {
            if (notify_ == Notify::onChange) {
                broadcast_->sendIfChanged(std::move(value));
                return;
            }
        }
        broadcast_->send(std::move(value));
    }

    // Calls `callback` with every value set from now on (not the current one).
    Subscription observe(Receiver<T> callback) const {
        return broadcast_->publisher(detail::Replay::none).sink(std::move(callback));
    }

    // The current value, then every value set.
    Publisher<T> publisher() const { return broadcast_->publisher(detail::Replay::current); }

    // One signal when this property is destroyed, after which its publisher sends nothing more.
    Publisher<std::monostate> ended() const { return ended_.publisher(); }

    // The current value, then the values set, coalesced while the consumer is busy; ends when this property
    // is destroyed.
    AsyncValues<T> values() const { return AsyncValues<T>(publisher(), ended()); }

private:
    const Notify notify_;
    const std::shared_ptr<detail::Broadcast<T>> broadcast_;
    PassthroughSubject<std::monostate> ended_;
};

}  // namespace vell
