#pragma once

#include "Vell/UI/Settings/SettingsPanes.h"
#include "Vell/UI/ZelWindow.h"

#include <memory>

namespace vell {

class AppNavigationState;
class Executor;
class GeneralSettings;
class Host;
class OnboardingFlow;
class AppPermissions;
class UpdateSettingsSource;
class UserDefaults;

// What the settings window works with, all of which outlive it.
struct SettingsWindowDependencies {
    OnboardingFlow& onboarding;
    AppNavigationState& navigation;
    GeneralSettings& general;
    AppPermissions& permissions;
    // The software updates, which the update consent edits.
    UpdateSettingsSource& updates;
    UserDefaults& defaults;
    Host& host;
    // Runs the pane list's picks after the list's own update: the main loop.
    Executor& mainLoop;
    // The panes with a view of their own.
    SettingsPaneMakers panes = {};
};

// The settings window, "SettingsWindow": 950 by 650 points at first, never smaller than 850 by 600, a titled window
// whose unified toolbar is the settings view's (Settings/SettingsView.h), showing that view under the notice of
// settings that cannot be saved (SettingsWriteFailureNotice.h). Two sheets stand on it, the view drawn beneath: the
// update consent (Settings/UpdateConsentSheet.h) while `updateConsentPresented` is true, answered as
// Settings/UpdateConsentActions.h tells; and the onboarding tour ("onboardingSheet", 608 by 480 points) while
// `onboardingPresented` is true, whose completion stores "hasSeenOnboarding", then clears that flag. Everything it
// shows sees the settings' descriptions value (SettingsDescriptionsVisible.h) follow the person's
// "ShowSettingDescriptions" at once, and draws in the colours of the system's appearance (WindowPalette.h).
std::unique_ptr<ZelWindow> makeSettingsWindow(const SettingsWindowDependencies& dependencies);

}  // namespace vell
