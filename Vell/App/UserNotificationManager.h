#pragma once

#include <memory>

namespace vell {

class AppState;
struct UserNotificationRequest;

// The application's user notifications, shown through the notification centre of the platform bound to the
// process. Main thread.
class UserNotificationManager {
public:
    // Given by the application state's set-up.
    std::weak_ptr<AppState> appState;

    // Asks the system for leave to show notifications; answers whether it was given.
    bool requestAuthorization();
    // Shows the notification at once, replacing one of the same identifier.
    void add(const UserNotificationRequest& request);
};

}  // namespace vell
