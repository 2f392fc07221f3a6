#pragma once

#include "Platform/Concurrency/Publisher.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace vell {

namespace detail {

// One subscription's current inner publisher: attaching to a new one detaches from the one before.
template <class T>
class InnerSwitch {
public:
    explicit InnerSwitch(Receiver<T> downstream) : downstream_(std::move(downstream)) {}

    void switchTo(const Publisher<T>& inner) {
        Subscription previous;  // declared first so it is cancelled outside the lock
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(mutex_);
            if (ended_) return;
            previous = std::move(current_);
            generation = ++generation_;
        }
        previous.cancel();  // before attaching, so no value of the old publisher follows one of the new
        auto next = inner.sink(downstream_);
        std::lock_guard lock(mutex_);
        // A newer publisher or the end may have come meanwhile; then `next` is cancelled when it goes.
        if (generation == generation_ && !ended_) current_ = std::move(next);
    }

    void end() {
        Subscription last;
        std::lock_guard lock(mutex_);
        ended_ = true;
        last = std::move(current_);
    }

private:
    const Receiver<T> downstream_;
    std::mutex mutex_;
    Subscription current_;
    std::uint64_t generation_ = 0;
    bool ended_ = false;
};

}  // namespace detail

// `publisherOfPublishers | switchToLatest()` publishes the values of the latest inner publisher only.
inline auto switchToLatest() {
    return []<class T>(const Publisher<Publisher<T>>& source) {
        return Publisher<T>([source](Receiver<T> downstream) {
            auto inner = std::make_shared<detail::InnerSwitch<T>>(std::move(downstream));
            auto outer = source.sink([inner](const Publisher<T>& next) { inner->switchTo(next); });
            return Subscription([inner, outer = std::move(outer)]() mutable {
                outer.cancel();
                inner->end();
            });
        });
    };
}

}  // namespace vell
