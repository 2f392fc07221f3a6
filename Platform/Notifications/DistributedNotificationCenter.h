#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/Notifications/NotificationCenter.h"

#include <string>

namespace vell {

// The system's distributed notification centre: notices by name that every process on the Mac may hear.
class DistributedNotificationCenter {
public:
    virtual ~DistributedNotificationCenter() = default;

    // Delivered at once to every process observing the name; answers whether the system took the post.
    virtual bool post(const std::string& name, const PlistDictionary& userInfo) = 0;
    // The notices named `name` that any process posts, on the main run loop.
    virtual Publisher<Notification> notifications(std::string name) = 0;
};

}  // namespace vell
