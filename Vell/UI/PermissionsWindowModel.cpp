#include "Vell/UI/PermissionsWindowModel.h"

#include "Platform/AppKit/ApplicationTermination.h"
#include "Platform/Concurrency/MainActor.h"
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
    requireMainActor();
    defaults_.set(Defaults::rawValue(Defaults::Key::hasSeenOnboarding), PlistValue(true));
    appState_.completeOnboarding();
}

void PermissionsWindowModel::continueWithPermissions() {
    requireMainActor();
    appState_.completeOnboarding();
}

void PermissionsWindowModel::quit() {
    requireMainActor();
    terminateApplication(workspace_);
}

}  // namespace vell
