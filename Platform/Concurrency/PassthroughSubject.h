#pragma once

#include "Platform/Concurrency/Broadcast.h"

namespace vell {

// Publishes the values sent to it to the receivers attached at the time; remembers nothing. Safe to send
// from any thread (see detail::Broadcast for the delivery order).
template <class T>
class PassthroughSubject {
public:
    PassthroughSubject() = default;
    PassthroughSubject(const PassthroughSubject&) = delete;
    PassthroughSubject& operator=(const PassthroughSubject&) = delete;

    void send(T value) { broadcast_->send(std::move(value)); }

    Publisher<T> publisher() const { return broadcast_->publisher(detail::Replay::none); }

private:
    const std::shared_ptr<detail::Broadcast<T>> broadcast_ = std::make_shared<detail::Broadcast<T>>(std::nullopt);
};

}  // namespace vell
