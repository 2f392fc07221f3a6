#pragma once

#include "Platform/Concurrency/Publisher.h"

#include <algorithm>
#include <concepts>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vell::detail {

// Whether a new receiver gets the current value first.
enum class Replay { none, current };

// The receivers of a subject or observable property, and the delivery of values to them.
//
// Deliveries are serialised: every receiver sees values one at a time, in the order they were sent. A value
// sent while another thread is delivering is queued and handed to that thread rather than delivered
// concurrently; a value sent from inside a receiver is delivered once the current one has reached every
// receiver. No lock is held while a receiver runs.
template <class T>
class Broadcast : public std::enable_shared_from_this<Broadcast<T>> {
public:
    // With a current value the broadcast remembers the latest value sent and hands it to new receivers first.
    explicit Broadcast(std::optional<T> current) : current_(std::move(current)) {}

    T current() const {
        std::lock_guard lock(mutex_);
        return *current_;
    }

    void send(T value) {
        std::unique_lock lock(mutex_);
        enqueueLocked(std::move(value));
        deliverPending(lock);
    }

    // Sends only a value that differs from the current one.
    void sendIfChanged(T value)
        requires std::equality_comparable<T>
    {
        std::unique_lock lock(mutex_);
        if (*current_ == value) return;
        enqueueLocked(std::move(value));
        deliverPending(lock);
    }

    Publisher<T> publisher(Replay replay) {
        return Publisher<T>([self = this->shared_from_this(), replay](Receiver<T> receiver) {
            return self->attach(std::move(receiver), replay);
        });
    }

private:
    using Entry = std::shared_ptr<const Receiver<T>>;

    struct Delivery {
        T value;
        std::vector<Entry> recipients;  // those attached when it was sent
    };

    Subscription attach(Receiver<T> receiver, Replay replay) {
        auto entry = std::make_shared<const Receiver<T>>(std::move(receiver));
        std::unique_lock lock(mutex_);
        entries_.push_back(entry);
        if (replay == Replay::current && current_) {
            pending_.push_back(Delivery{*current_, {entry}});
            deliverPending(lock);
        }
        return Subscription([weak = this->weak_from_this(), entry] {
            if (auto self = weak.lock()) self->detach(entry);
        });
    }

    void detach(const Entry& entry) {
        std::lock_guard lock(mutex_);
        entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
    }

    void enqueueLocked(T value) {
        if (current_) *current_ = value;
        pending_.push_back(Delivery{std::move(value), entries_});
    }

    // Entered and left with the lock held.
    void deliverPending(std::unique_lock<std::mutex>& lock) {
        if (delivering_) return;  // whoever is delivering, on this thread or another, takes the new value too
        delivering_ = true;
        try {
            while (!pending_.empty()) {
                auto next = std::move(pending_.front());
                pending_.pop_front();
                lock.unlock();
                deliver(std::move(next));
                lock.lock();
            }
        } catch (...) {
            // A throwing receiver must not leave the broadcast believing a delivery is still under way.
            if (!lock.owns_lock()) lock.lock();
            delivering_ = false;
            throw;
        }
        delivering_ = false;
    }

    // Takes the delivery by value so that it is released before the lock is taken again: it may hold the
    // last reference to a receiver cancelled meanwhile, whose captures could call back into this broadcast.
    static void deliver(Delivery delivery) {
        for (const auto& recipient : delivery.recipients) (*recipient)(delivery.value);
    }

    mutable std::mutex mutex_;
    std::optional<T> current_;
    std::vector<Entry> entries_;
    std::deque<Delivery> pending_;
    bool delivering_ = false;
};

}  // namespace vell::detail
