#pragma once

#include "Platform/Concurrency/Subscription.h"

#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <utility>

namespace vell {

template <class T>
using Receiver = std::function<void(const T&)>;

// A source of values of type T. Copies are cheap and share one subscribe function; each sink() attaches a
// receiver of its own. Operators are applied with `|`:
//
//     auto subscription = subject.publisher() | map(describe) | debounce(300ms, loop) | sink(show);
//
// Publishers carry values only: there is no completion or failure.
template <class T>
class Publisher {
public:
    // `subscribe` attaches a receiver and answers the subscription that detaches it.
    explicit Publisher(std::function<Subscription(Receiver<T>)> subscribe)
        : subscribe_(std::make_shared<const std::function<Subscription(Receiver<T>)>>(std::move(subscribe))) {}

    // Calls `receiver` with every value published until the subscription is cancelled. Once cancel() has
    // returned, no value reaches the receiver on the cancelling thread, including values already in flight
    // to it (queued on an executor or being sent from the same thread).
    Subscription sink(Receiver<T> receiver) const {
        auto open = std::make_shared<std::atomic<bool>>(true);
        auto upstream = (*subscribe_)([open, receiver = std::move(receiver)](const T& value) {
            if (open->load(std::memory_order_acquire)) receiver(value);
        });
        return Subscription([open, upstream = std::move(upstream)]() mutable {
            open->store(false, std::memory_order_release);
            upstream.cancel();
        });
    }

private:
    std::shared_ptr<const std::function<Subscription(Receiver<T>)>> subscribe_;
};

// `publisher | op` applies an operator: anything callable with the publisher (map(f), debounce(d, e), ...).
template <class T, class Operator>
    requires std::invocable<Operator, const Publisher<T>&>
auto operator|(const Publisher<T>& source, Operator&& op) {
    return std::invoke(std::forward<Operator>(op), source);
}

// Ends a chain: `publisher | map(f) | sink(receiver)` is `(publisher | map(f)).sink(receiver)`.
template <class Callback>
auto sink(Callback receiver) {
    return [receiver = std::move(receiver)]<class T>(const Publisher<T>& source) { return source.sink(receiver); };
}

}  // namespace vell
