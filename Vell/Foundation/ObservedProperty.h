#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Subscription.h"

#include <concepts>
#include <functional>
#include <utility>
#include <variant>

namespace vell {

// How a store into an observed property decides whether its observers hear of it.
enum class ChangeCheck {
    equality,  // only when the new value differs (==) from the stored one
    identity,  // for handles that own their task or subscription: two of them are the same only when both hold nothing
    always,
};

// One observable stored property of a main-thread model. A store tells the observers by its change check; a
// change in place (modify) always tells them, since nothing is compared. Observers are told after the store.
// Main thread only; holds move-only values (task handles, subscriptions) as well as plain ones.
template <class T, ChangeCheck check = ChangeCheck::equality>
class ObservedProperty {
public:
    explicit ObservedProperty(T initial) : value_(std::move(initial)) {}
    ObservedProperty(const ObservedProperty&) = delete;
    ObservedProperty& operator=(const ObservedProperty&) = delete;

    const T& get() const { return value_; }

    void set(T value) {
        if (isUnchanged(value)) return;
        value_ = std::move(value);
        changes_.send({});
    }

    template <std::invocable<T&> Change>
    void modify(Change&& change) {
        std::forward<Change>(change)(value_);
        changes_.send({});
    }

    // Called after every store or change that tells the observers.
    Subscription observe(std::function<void()> observer) const {
        return changes_.publisher().sink([observer = std::move(observer)](std::monostate) { observer(); });
    }

    // For the owner's end of life: reaches the value without telling anyone.
    T& valueAtTeardown() { return value_; }

private:
    bool isUnchanged(const T& value) const {
        if constexpr (check == ChangeCheck::identity) {
            return holdsNothing(value_) && holdsNothing(value);
        } else if constexpr (check == ChangeCheck::equality) {
            return value_ == value;
        } else {
            return false;
        }
    }

    static bool holdsNothing(const T& value) {
        if constexpr (requires { value.isEmpty(); }) {
            return value.isEmpty();
        } else if constexpr (requires { value.isActive(); }) {
            return !value.isActive();
        } else if constexpr (std::constructible_from<bool, const T&>) {
            return !value;
        } else {
            return false;
        }
    }

    T value_;
    PassthroughSubject<std::monostate> changes_;
};

}  // namespace vell
