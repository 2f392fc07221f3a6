#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/Concurrency/SubscriptionSet.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

namespace vell {

namespace detail {

// One subscription's latest value from each of two sources.
template <class A, class B>
class LatestPair {
public:
    explicit LatestPair(Receiver<std::pair<A, B>> downstream) : downstream_(std::move(downstream)) {}

    // Records the latest value of source `Index` and publishes the pair once both sources have published.
    template <std::size_t Index, class V>
    void receive(const V& value) {
        std::optional<std::pair<A, B>> both;
        {
            std::lock_guard lock(mutex_);
            std::get<Index>(latest_) = value;
            const auto& [first, second] = latest_;
            if (first && second) both.emplace(*first, *second);
        }
        if (both) downstream_(*both);
    }

private:
    const Receiver<std::pair<A, B>> downstream_;
    std::mutex mutex_;
    std::tuple<std::optional<A>, std::optional<B>> latest_;
};

}  // namespace detail

// Publishes the pair of both sources' latest values whenever either publishes, once both have.
template <class A, class B>
Publisher<std::pair<A, B>> combineLatest(Publisher<A> first, Publisher<B> second) {
    using Pair = std::pair<A, B>;
    return Publisher<Pair>([first = std::move(first), second = std::move(second)](Receiver<Pair> downstream) {
        auto latest = std::make_shared<detail::LatestPair<A, B>>(std::move(downstream));
        SubscriptionSet upstreams;
        upstreams.add(first.sink([latest](const A& value) { latest->template receive<0>(value); }));
        upstreams.add(second.sink([latest](const B& value) { latest->template receive<1>(value); }));
        return std::move(upstreams).asSubscription();
    });
}

}  // namespace vell
