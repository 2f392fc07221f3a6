#pragma once

#include "Platform/Concurrency/Broadcast.h"

namespace vell {

// Holds a value and publishes every value sent to it; a new receiver gets the current value first. Safe to
// send from any thread (see detail::Broadcast for the delivery order).
template <class T>
class CurrentValueSubject {
public:
    explicit CurrentValueSubject(T initial)
        : broadcast_(std::make_shared<detail::Broadcast<T>>(std::optional<T>(std::move(initial)))) {}
    CurrentValueSubject(const CurrentValueSubject&) = delete;
    CurrentValueSubject& operator=(const CurrentValueSubject&) = delete;

    T value() const { return broadcast_->current(); }
    void send(T value) { broadcast_->send(std::move(value)); }

    Publisher<T> publisher() const { return broadcast_->publisher(detail::Replay::current); }

private:
    const std::shared_ptr<detail::Broadcast<T>> broadcast_;
};

}  // namespace vell
