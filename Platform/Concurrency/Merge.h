/*
 * Each sink subscribes to the sources in argument order and bundles those subscriptions into one.
 */
#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/Concurrency/SubscriptionSet.h"

#include <concepts>
#include <vector>

namespace vell {

// Publishes the values of every source as they come.
template <class T, std::same_as<Publisher<T>>... More>
Publisher<T> merge(Publisher<T> first, More... more) {
    return Publisher<T>(
        [sources = std::vector<Publisher<T>>{std::move(first), std::move(more)...}](Receiver<T> downstream) {
            SubscriptionSet upstreams;
            // The receiver is copied for each source, so state it holds by value is not shared
            // between them.
            for (const auto& source : sources) upstreams.add(source.sink(downstream));
            return std::move(upstreams).asSubscription();
        });
}

}  // namespace vell
