#include "Vell/App/UserNotificationManager.h"

#include "Platform/Notifications/UserNotificationCenter.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"

namespace vell {

bool UserNotificationManager::requestAuthorization() {
    return PlatformBinding::platform().userNotifications().requestAuthorization();
}

void UserNotificationManager::add(const UserNotificationRequest& request) {
    PlatformBinding::platform().userNotifications().add(request);
}

}  // namespace vell
