#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vell {

// A notification to show the user at once: no trigger, no category, no sound.
struct UserNotificationRequest {
    std::string identifier;
    std::string title;
    std::string body;
    PlistDictionary userInfo;

    bool operator==(const UserNotificationRequest&) const = default;
};

// What the person did with a delivered notification: clicked it (the default action) or dismissed it.
inline constexpr char kUserNotificationDefaultActionIdentifier[] = "com.apple.UNNotificationDefaultActionIdentifier";
inline constexpr char kUserNotificationDismissActionIdentifier[] = "com.apple.UNNotificationDismissActionIdentifier";

// The person's answer to a notification: the request's identifier and user information, and the action taken.
struct UserNotificationResponse {
    std::string identifier;
    std::string actionIdentifier;
    PlistDictionary userInfo;

    bool operator==(const UserNotificationResponse&) const = default;
};

// The system could not answer an authorisation request; what() is its text.
class UserNotificationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Hears the person's answers to this application's notifications, on the main run loop. The completion handler
// tells the system the answer was handled; it is to be called once.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    virtual void didReceive(const UserNotificationResponse& response, std::function<void()> completionHandler) = 0;
};

// The system's notification centre for this application's user notifications.
class UserNotificationCenter {
public:
    virtual ~UserNotificationCenter() = default;

    // Asks to show alerts, sounds and badges; answers whether the system allows it. Throws UserNotificationError
    // when the system cannot answer.
    virtual bool requestAuthorization() = 0;
    // Shows the notification, replacing one of the same identifier; the system decides whether it appears.
    virtual void add(const UserNotificationRequest& request) = 0;
    // Takes this application's delivered notifications with these identifiers away.
    virtual void removeDeliveredNotifications(const std::vector<std::string>& identifiers) = 0;
    // Not owned; null hands the answers to nobody. Without a delegate the system drops them.
    virtual void setDelegate(UserNotificationCenterDelegate* delegate) = 0;
    virtual UserNotificationCenterDelegate* delegate() const = 0;
};

}  // namespace vell
