#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <string>

namespace vell {

// A notification to show the user at once: no trigger, no category, no sound.
struct UserNotificationRequest {
    std::string identifier;
    std::string title;
    std::string body;
    PlistDictionary userInfo;

    bool operator==(const UserNotificationRequest&) const = default;
};

// The system's notification centre for this application's user notifications.
class UserNotificationCenter {
public:
    virtual ~UserNotificationCenter() = default;

    // Asks to show alerts, sounds and badges; answers whether the system allows it.
    virtual bool requestAuthorization() = 0;
    // Shows the notification, replacing one of the same identifier; the system decides whether it appears.
    virtual void add(const UserNotificationRequest& request) = 0;
};

}  // namespace vell
