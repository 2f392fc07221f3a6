#pragma once

#include "Platform/Geometry/Geometry.h"

namespace vell {

class AppPermissions;
class AppState;
class UserDefaults;
class Workspace;

// What the permissions window shows and what its buttons do. The content is chosen afresh each time the window
// is built: the permissions view once the first launch has been completed ("hasCompletedFirstLaunch"), else the
// onboarding tour. Main thread only.
class PermissionsWindowModel {
public:
    enum class Content { onboarding, permissions };

    static constexpr Size kContentSize{608, 480};

    PermissionsWindowModel(AppState& appState, Workspace& workspace, UserDefaults& defaults)
        : appState_(appState), workspace_(workspace), defaults_(defaults) {}

    Content content() const;
    AppPermissions& permissions() const;

    // The end of the onboarding tour: marks it seen, then lets the application state go on.
    void completeOnboarding();
    // The permissions view's Continue.
    void continueWithPermissions();
    // The permissions view's Quit: ends the application.
    void quit();

private:
    AppState& appState_;
    Workspace& workspace_;
    UserDefaults& defaults_;
};

}  // namespace vell
