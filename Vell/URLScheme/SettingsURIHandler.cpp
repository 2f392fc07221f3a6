/*
 * Turns the URL scheme's change notifications on a center into typed changes for a callback, which
 * lives in the sink's closure.
 */
#include "Vell/URLScheme/SettingsURIHandler.h"

#include "Vell/Foundation/NotificationNames.h"

namespace vell::SettingsURIHandler {

Subscription observeExternalChanges(NotificationCenter& center,
                                    std::function<void(const ExternalSettingsChange&)> handle) {
    return center.notifications(std::string(notificationNames::settingsDidChangeViaURI))
        .sink([handle = std::move(handle)](const Notification& notification) {
            // A userInfo that does not yield a change is passed over silently.
            if (const auto change = ExternalSettingsChange::fromUserInfo(notification.userInfo)) handle(*change);
        });
}

}  // namespace vell::SettingsURIHandler
