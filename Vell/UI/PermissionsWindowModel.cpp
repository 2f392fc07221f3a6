/*
 * Chooses the window's content from a stored flag and passes its buttons on to the onboarding flow
 * or to the application's termination. The tour's end and Continue take the same step in the flow;
 * only the tour's end also stores a flag.
 */
#include "Vell/UI/PermissionsWindowModel.h"

#include "Platform/AppKit/ApplicationTermination.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/OnboardingFlow.h"

namespace vell {

PermissionsWindowModel::Content PermissionsWindowModel::content() const {
    requireMainActor();
    // Starts as false, so a value that is not there to read leads to the tour.
    bool completedFirstLaunch = false;
    Defaults::readIfPresent(Defaults::Key::hasCompletedFirstLaunch, completedFirstLaunch, dependencies_.defaults);
    return completedFirstLaunch ? Content::permissions : Content::onboarding;
}

void PermissionsWindowModel::completeOnboarding() {
    requireMainActor();
    dependencies_.defaults.set(Defaults::rawValue(Defaults::Key::hasSeenOnboarding), PlistValue(true));
    dependencies_.onboarding.completeOnboarding();
}

void PermissionsWindowModel::continueWithPermissions() {
    requireMainActor();
    dependencies_.onboarding.completeOnboarding();
}

void PermissionsWindowModel::quit() {
    requireMainActor();
    terminateApplication(dependencies_.workspace);
}

}  // namespace vell
