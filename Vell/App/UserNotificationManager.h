#pragma once

namespace vell {

struct UserNotificationRequest;

// The application's user notifications, shown through the notification centre of the platform bound to the
// process. Main thread.
class UserNotificationManager {
public:
    // Asks the system for leave to show notifications; answers whether it was given.
    bool requestAuthorization();
    // Shows the notification at once, replacing one of the same identifier.
    void add(const UserNotificationRequest& request);
};

}  // namespace vell
