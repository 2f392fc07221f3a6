#pragma once

#include "Platform/System/FocusStatusCenter.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's Focus status centre as this process may read it, reached through a link.
class SimulatedFocusStatusCenter final : public FocusStatusCenter {
public:
    explicit SimulatedFocusStatusCenter(sim::Link& link) : link_(link) {}

    FocusAuthorizationStatus authorizationStatus() override;
    std::optional<bool> isFocused() override;
    // The person's prompt stays open on the simulated Mac until vell-sim decides; the completion gets the status
    // at the time of asking.
    void requestAuthorization(std::function<void(FocusAuthorizationStatus)> completion) override;

private:
    sim::Link& link_;
};

}  // namespace vell
