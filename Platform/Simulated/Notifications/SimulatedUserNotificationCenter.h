#pragma once

#include "Platform/Notifications/UserNotificationCenter.h"
#include "Simulator/Link/Link.h"

namespace vell {

// This application's user notifications on the simulated Mac, which keeps them; the person's answers arrive as
// pushes and go to the delegate on the link's executor.
class SimulatedUserNotificationCenter final : public UserNotificationCenter {
public:
    explicit SimulatedUserNotificationCenter(sim::Link& link);
    ~SimulatedUserNotificationCenter() override;
    SimulatedUserNotificationCenter(const SimulatedUserNotificationCenter&) = delete;
    SimulatedUserNotificationCenter& operator=(const SimulatedUserNotificationCenter&) = delete;

    bool requestAuthorization() override;
    void add(const UserNotificationRequest& request) override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;
    void setDelegate(UserNotificationCenterDelegate* delegate) override { delegate_ = delegate; }
    UserNotificationCenterDelegate* delegate() const override { return delegate_; }

private:
    void deliver(const UserNotificationResponse& response);

    sim::Link& link_;
    UserNotificationCenterDelegate* delegate_ = nullptr;
    sim::Link::PushHandlerId responseHandler_;
};

}  // namespace vell
