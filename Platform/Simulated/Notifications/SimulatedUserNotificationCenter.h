#pragma once

#include "Platform/Notifications/UserNotificationCenter.h"
#include "Simulator/Link/Link.h"

namespace vell {

// This application's user notifications on the simulated Mac, which keeps them.
class SimulatedUserNotificationCenter final : public UserNotificationCenter {
public:
    explicit SimulatedUserNotificationCenter(sim::Link& link) : link_(link) {}

    bool requestAuthorization() override;
    void add(const UserNotificationRequest& request) override;

private:
    sim::Link& link_;
};

}  // namespace vell
