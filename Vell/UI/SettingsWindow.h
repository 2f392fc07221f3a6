#pragma once

#include "Vell/UI/ZelWindow.h"

#include <memory>

namespace vell {

class GeneralSettings;
class OnboardingFlow;
class UserDefaults;

// The settings window, "SettingsWindow". Its panes are not built yet; it shows the two sheets the onboarding
// asks for: the update-consent sheet ("updateConsentSheet") while `updateConsentPresented` is true, whose answer
// clears that flag, stores "hasSeenUpdateConsent" and shows the onboarding if it was never seen; and the
// onboarding tour ("onboardingSheet") while `onboardingPresented` is true, whose closing clears that flag.
// Everything it shows sees the settings' descriptions value (SettingsDescriptionsVisible.h) follow the person's
// "ShowSettingDescriptions" at once. The onboarding, the settings and the defaults must outlive the window.
std::unique_ptr<ZelWindow> makeSettingsWindow(OnboardingFlow& onboarding, GeneralSettings& general,
                                              UserDefaults& defaults);

}  // namespace vell
