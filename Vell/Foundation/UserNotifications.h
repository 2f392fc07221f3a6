#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Notifications/UserNotificationCenter.h"

namespace vell {

// The application's user notifications as the features that post them see them: the person's leave to show them,
// and showing one. Main thread only.
class UserNotifications {
public:
    // Asks to show alerts, sounds and badges; the answer is not used.
    virtual Task<void> requestAuthorization() = 0;
    // Shows the notification at once, replacing one of the same identifier.
    virtual void add(const UserNotificationRequest& request) = 0;

protected:
    ~UserNotifications() = default;
};

}  // namespace vell
