#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/App/UserNotificationIdentifier.h"
#include "Vell/Foundation/UserNotifications.h"

#include <functional>
#include <vector>

namespace vell {

class AppNavigationState;
class Workspace;

// The application's user notifications, through the notification centre it is given: the person's leave to show
// them, the posters' requests, the removal of delivered ones, and the routing of the person's click on one. Main
// thread only.
//
// Before the start the centre has no delegate, so no answer is routed. After it, a click (the default action)
// on an "UpdateCheck" notification checks for updates, on a "TriggerFired" one opens the settings window on the
// triggers pane, on a "MoveFailed" one shows its report (user information "reportPath") in the Finder when the
// file is there and otherwise opens the settings window; a "HotkeyToggleFeedback" one, any other identifier
// and any other answer do nothing. The system's completion handler is called once, before any task the routing
// started has run.
class UserNotificationManager final : public UserNotificationCenterDelegate, public UserNotifications {
public:
    // The centre shows the notifications; the workspace shows a failed move's report in the Finder; a click selects
    // a settings pane in the navigation state, which outlives the manager, runs the person's check for updates or
    // opens the settings window.
    struct Dependencies {
        UserNotificationCenter& center;
        Workspace& workspace;
        AppNavigationState& navigation;
        std::function<void()> checkForUpdates;
        std::function<void()> openSettingsWindow;
    };

    explicit UserNotificationManager(const Dependencies& dependencies);
    ~UserNotificationManager() override;
    UserNotificationManager(const UserNotificationManager&) = delete;
    UserNotificationManager& operator=(const UserNotificationManager&) = delete;

    // Becomes the centre's delegate, until the manager goes.
    void start();
    bool isStarted() const { return delegateOf_ != nullptr; }

    // Asks to show alerts, sounds and badges; the answer is not used. A system that cannot answer is logged as an
    // error, "Failed to request notification authorization: <its text>".
    Task<void> requestAuthorization() override;
    // Shows the notification at once, replacing one of the same identifier.
    void add(const UserNotificationRequest& request) override;
    // Takes the delivered notifications of these kinds away.
    void removeDeliveredNotifications(const std::vector<UserNotificationIdentifier>& identifiers);

    void handleResponse(const UserNotificationResponse& response, const std::function<void()>& completionHandler);
    void didReceive(const UserNotificationResponse& response, std::function<void()> completionHandler) override {
        handleResponse(response, completionHandler);
    }

private:
    void route(UserNotificationIdentifier identifier, const UserNotificationResponse& response);

    UserNotificationCenter& center_;
    Workspace& workspace_;
    AppNavigationState& navigation_;
    const std::function<void()> checkForUpdates_;
    const std::function<void()> openSettingsWindow_;
    const DiagLog diagLog_{"UserNotificationManager"};
    // The centre this manager is the delegate of, since its start.
    UserNotificationCenter* delegateOf_ = nullptr;
};

}  // namespace vell
