#include "Vell/UI/PermissionsWindowModel.h"

#include "Platform/AppKit/ApplicationTermination.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/Defaults.h"

namespace vell {

PermissionsWindowModel::Content PermissionsWindowModel::content() const {
    bool completedFirstLaunch = false;
    Defaults::readIfPresent(Defaults::Key::hasCompletedFirstLaunch, completedFirstLaunch, defaults_);
    return completedFirstLaunch ? Content::permissions : Content::onboarding;
}

AppPermissions& PermissionsWindowModel::permissions() const { return appState_.permissions(); }

void PermissionsWindowModel::completeOnboarding() {
    defaults_.set(Defaults::rawValue(Defaults::Key::hasSeenOnboarding), PlistValue(true));
    appState_.completeOnboarding();
}

void PermissionsWindowModel::continueWithPermissions() { appState_.completeOnboarding(); }

void PermissionsWindowModel::quit() { terminateApplication(workspace_); }

}  // namespace vell
