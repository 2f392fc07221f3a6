/*
 * Passes notification requests to the centre and turns clicks on notifications into actions. After
 * start() the centre's answers arrive through didReceive() at handleResponse(), which translates
 * the identifier back into a kind and leaves the action to route(). The pointer set by start()
 * serves both as the started flag and as the destructor's record of where to unregister.
 */
#include "Vell/App/UserNotificationManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/AppNavigationState.h"

namespace vell {

namespace {

constexpr char kReportPathKey[] = "reportPath";

// The report's path in a "MoveFailed" notification's user information; empty when absent or not text.
std::string reportPath(const UserNotificationResponse& response) {
    const auto found = response.userInfo.find(kReportPathKey);
    if (found == response.userInfo.end()) return {};
    const std::string* path = found->second.getIf<std::string>();
    return path ? *path : std::string();
}

}  // namespace

UserNotificationManager::UserNotificationManager(const Dependencies& dependencies)
    : center_(dependencies.center),
      workspace_(dependencies.workspace),
      navigation_(dependencies.navigation),
      checkForUpdates_(dependencies.checkForUpdates),
      openSettingsWindow_(dependencies.openSettingsWindow) {}

UserNotificationManager::~UserNotificationManager() {
    // The comparison keeps a delegate that has since taken this one's place. If start() was never
    // called, the pointer is null and the centre is left alone.
    if (delegateOf_ && delegateOf_->delegate() == this) delegateOf_->setDelegate(nullptr);
}

void UserNotificationManager::start() {
    requireMainActor();
    delegateOf_ = &center_;
    delegateOf_->setDelegate(this);
}

Task<void> UserNotificationManager::requestAuthorization() {
    requireMainActor();
    // A notification error ends here as a log entry, so the awaiting task finishes normally;
    // exceptions of other types still reach it.
    try {
        center_.requestAuthorization();
    } catch (const UserNotificationError& error) {
        diagLog_.error(std::string("Failed to request notification authorization: ") + error.what());
    }
    // Nothing is awaited in the body; this statement is what makes the function a coroutine
    // returning a Task.
    co_return;
}

void UserNotificationManager::add(const UserNotificationRequest& request) {
    requireMainActor();
    center_.add(request);
}

void UserNotificationManager::removeDeliveredNotifications(const std::vector<UserNotificationIdentifier>& identifiers) {
    requireMainActor();
    std::vector<std::string> rawValues;
    for (const UserNotificationIdentifier identifier : identifiers) rawValues.emplace_back(rawValue(identifier));
    center_.removeDeliveredNotifications(rawValues);
}

void UserNotificationManager::handleResponse(const UserNotificationResponse& response,
                                             const std::function<void()>& completionHandler) {
    requireMainActor();
    const auto identifier = userNotificationIdentifier(response.identifier);
    // The completion handler stays outside this condition, so answers that are not routed are
    // completed too.
    if (isStarted() && identifier && response.actionIdentifier == kUserNotificationDefaultActionIdentifier) {
        route(*identifier, response);
    }
    // The windows open from tasks of their own, which run after this.
    completionHandler();
}

void UserNotificationManager::route(UserNotificationIdentifier identifier, const UserNotificationResponse& response) {
    switch (identifier) {
    case UserNotificationIdentifier::updateCheck:
        checkForUpdates_();
        return;
    case UserNotificationIdentifier::triggerFired:
        // Set before the window is opened, so that the triggers pane is already selected when it
        // appears.
        navigation_.settingsNavigationIdentifier.set(SettingsNavigationIdentifier::triggers);
        openSettingsWindow_();
        return;
    case UserNotificationIdentifier::moveFailed: {
        const std::string path = reportPath(response);
        // The file may have gone since the notification was posted, so its presence is checked at
        // the click; an empty path skips the check and leads to the settings window.
        if (!path.empty() && workspace_.fileExists(path)) {
            workspace_.activateFileViewerSelecting({path});
        } else {
            openSettingsWindow_();
        }
        return;
    }
    // Listed explicitly, with no default branch, so compilers can warn when a new kind has no
    // case.
    case UserNotificationIdentifier::hotkeyToggleFeedback:
        return;
    }
}

}  // namespace vell
