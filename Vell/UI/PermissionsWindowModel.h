#pragma once

#include "Platform/Geometry/Geometry.h"

namespace vell {

class AppPermissions;
class Host;
class OnboardingFlow;
class UserDefaults;
class Workspace;

// What the permissions window shows and what its buttons do. The content is chosen afresh each time the window
// is built: the permissions view once the first launch has been completed ("hasCompletedFirstLaunch"), else the
// onboarding tour. Main thread only.
class PermissionsWindowModel {
public:
    enum class Content { onboarding, permissions };

    static constexpr Size kContentSize{608, 480};

    // What the window works with, all of which outlive the model.
    struct Dependencies {
        AppPermissions& permissions;
        OnboardingFlow& onboarding;
        Workspace& workspace;
        Host& host;
        UserDefaults& defaults;
    };

    explicit PermissionsWindowModel(const Dependencies& dependencies) : dependencies_(dependencies) {}

    Content content() const;
    AppPermissions& permissions() const { return dependencies_.permissions; }
    Host& host() const { return dependencies_.host; }

    // The end of the onboarding tour: marks it seen, then lets the application go on.
    void completeOnboarding();
    // The permissions view's Continue.
    void continueWithPermissions();
    // The permissions view's Quit: ends the application.
    void quit();

private:
    const Dependencies dependencies_;
};

}  // namespace vell
