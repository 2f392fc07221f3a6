#pragma once

#include "Platform/Accessibility/AXPlatformElement.h"
#include "Platform/Coding/Json.h"

#include <atomic>

namespace vell {

// An element of the simulated Mac: the simulator's token for it ({"kind", "pid", "number"}) and the messaging
// time-out applied to this object (0: none of its own).
class SimulatedElement final : public AXPlatformElement {
public:
    explicit SimulatedElement(nlohmann::json token) : token_(std::move(token)) {}

    const nlohmann::json& token() const { return token_; }
    bool isSystemWide() const { return token_.value("kind", std::string()) == "systemWide"; }

    float messagingTimeout() const { return messagingTimeout_.load(); }
    void setMessagingTimeout(float seconds) const { messagingTimeout_.store(seconds); }

    bool isEqual(const AXPlatformElement& other) const override;
    std::string description() const override;

private:
    const nlohmann::json token_;
    // The platform keeps the time-out with the object, which its holders otherwise only read.
    mutable std::atomic<float> messagingTimeout_ = 0;
};

}  // namespace vell
