#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/App/UserNotificationIdentifier.h"
#include "Vell/Foundation/UserNotifications.h"

#include <functional>
#include <memory>
#include <vector>

namespace vell {

class AppState;
class Workspace;

// The application's user notifications, through the notification centre it is given: the person's leave to show
// them, the posters' requests, the removal of delivered ones, and the routing of the person's click on one. Main
// thread only.
//
// Before the set-up the centre has no delegate, so no answer is routed. After it, a click (the default action)
// on an "UpdateCheck" notification checks for updates, on a "TriggerFired" one opens the settings window on the
// triggers pane, on a "MoveFailed" one shows its report (user information "reportPath") in the Finder when the
// file is there and otherwise opens the settings window; a "HotkeyToggleFeedback" one, any other identifier
// and any other answer do nothing. The system's completion handler is called once, before any task the routing
// started has run.
class UserNotificationManager final : public UserNotificationCenterDelegate, public UserNotifications {
public:
    // The centre shows the notifications; the workspace shows a failed move's report in the Finder.
    struct Dependencies {
        UserNotificationCenter& center;
        Workspace& workspace;
    };

    explicit UserNotificationManager(const Dependencies& dependencies);
    ~UserNotificationManager() override;
    UserNotificationManager(const UserNotificationManager&) = delete;
    UserNotificationManager& operator=(const UserNotificationManager&) = delete;

    // Keeps the application state (weakly), then becomes the centre's delegate.
    void performSetup(const std::shared_ptr<AppState>& appState);
    bool hasAppState() const { return !appState_.expired(); }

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
    void route(AppState& appState, UserNotificationIdentifier identifier, const UserNotificationResponse& response);

    UserNotificationCenter& center_;
    Workspace& workspace_;
    const DiagLog diagLog_{"UserNotificationManager"};
    std::weak_ptr<AppState> appState_;
    // The centre this manager is the delegate of, since its set-up.
    UserNotificationCenter* delegateOf_ = nullptr;
};

}  // namespace vell
