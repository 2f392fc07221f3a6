#include "Platform/Concurrency/Subscription.h"

namespace vell {

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        canceller_ = std::move(other.canceller_);
    }
    return *this;
}

void Subscription::cancel() {
    // Detached before it runs, so a receiver that cancels or destroys this subscription from inside the
    // cancellation finds it already inert.
    if (auto canceller = std::move(canceller_)) canceller->cancel();
}

}  // namespace vell
