#pragma once

#include <concepts>
#include <memory>
#include <utility>

namespace vell {

// Keeps a publisher's receiver attached; cancels when cancelled, replaced or destroyed. Cancelling is
// idempotent and safe from inside the receiver's own callback.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;

    // `onCancel` runs once, on the first cancel(); it may capture move-only state such as other subscriptions.
    template <std::invocable OnCancel>
    explicit Subscription(OnCancel onCancel) : canceller_(std::make_unique<Canceller<OnCancel>>(std::move(onCancel))) {}

    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel();
    bool isActive() const { return static_cast<bool>(canceller_); }

private:
    struct CancellerBase {
        virtual ~CancellerBase() = default;
        virtual void cancel() = 0;
    };

    template <class OnCancel>
    struct Canceller final : CancellerBase {
        explicit Canceller(OnCancel action) : onCancel(std::move(action)) {}
        void cancel() override { onCancel(); }
        OnCancel onCancel;
    };

    std::unique_ptr<CancellerBase> canceller_;
};

}  // namespace vell
