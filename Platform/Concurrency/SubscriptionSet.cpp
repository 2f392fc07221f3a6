#include "Platform/Concurrency/SubscriptionSet.h"

namespace vell {

SubscriptionSet& SubscriptionSet::operator=(SubscriptionSet&& other) noexcept {
    if (this != &other) {
        cancelAll();
        subscriptions_ = std::move(other.subscriptions_);
    }
    return *this;
}

void SubscriptionSet::cancelAll() {
    // Taken out first: a receiver may add to or clear this set while its subscription is being cancelled.
    auto cancelling = std::move(subscriptions_);
    subscriptions_.clear();
    for (auto& subscription : cancelling) subscription.cancel();
}

Subscription SubscriptionSet::asSubscription() && {
    return Subscription([members = std::move(*this)]() mutable { members.cancelAll(); });
}

}  // namespace vell
