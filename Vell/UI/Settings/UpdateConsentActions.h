#pragma once

namespace vell {

class OnboardingFlow;
class UpdateSettingsSource;
class UserDefaults;

// What the update consent's two answers do. Each closes the sheet, stores "hasSeenUpdateConsent" and then shows
// the onboarding tour unless it was seen; in between, enabling turns automatic checks on, downloads as asked and
// starts the updater once, and disabling turns automatic checks off alone. Main thread only.
struct UpdateConsentActions {
    OnboardingFlow& onboarding;
    UserDefaults& defaults;
    UpdateSettingsSource& updates;

    void enable(bool autoDownload) const;
    void disable() const;

private:
    void closeAndStore() const;
};

}  // namespace vell
