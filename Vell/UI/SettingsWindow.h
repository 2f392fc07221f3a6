#pragma once

#include "Vell/UI/ZelWindow.h"

#include <memory>

namespace vell {

class AppState;
class UserDefaults;

// The settings window, "SettingsWindow". Its panes are not built yet; it shows the two sheets the application
// state asks for: the update-consent sheet ("updateConsentSheet") while `isUpdateConsentPresented` is true,
// whose answer clears that flag, stores "hasSeenUpdateConsent" and shows the onboarding if it was never seen;
// and the onboarding tour ("onboardingSheet") while `isOnboardingPresented` is true, whose closing clears that
// flag. Everything it shows sees the settings' descriptions value (SettingsDescriptionsVisible.h) follow the
// person's "ShowSettingDescriptions" at once. The state and the defaults must outlive the window.
std::unique_ptr<ZelWindow> makeSettingsWindow(AppState& appState, UserDefaults& defaults);

}  // namespace vell
