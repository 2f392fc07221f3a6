#pragma once

#include "Platform/Concurrency/Subscription.h"

#include <cstddef>
#include <vector>

namespace vell {

// The subscriptions an object holds for its lifetime; all are cancelled when the set is cleared or destroyed.
class SubscriptionSet {
public:
    SubscriptionSet() = default;
    SubscriptionSet(SubscriptionSet&&) noexcept = default;
    SubscriptionSet& operator=(SubscriptionSet&& other) noexcept;
    ~SubscriptionSet() { cancelAll(); }

    void add(Subscription subscription) { subscriptions_.push_back(std::move(subscription)); }
    void cancelAll();

    // The whole set as one subscription, cancelling every member together.
    Subscription asSubscription() &&;

    std::size_t size() const { return subscriptions_.size(); }
    bool isEmpty() const { return subscriptions_.empty(); }

private:
    std::vector<Subscription> subscriptions_;
};

}  // namespace vell
