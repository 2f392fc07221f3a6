/*
 * Carries out the two answers to the update consent: each closes the sheet and stores the answer
 * first, then applies its settings, and asks for the onboarding tour last.
 */
#include "Vell/UI/Settings/UpdateConsentActions.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/OnboardingFlow.h"
#include "Vell/UI/Settings/UpdateSettingsSource.h"

namespace vell {

void UpdateConsentActions::closeAndStore() const {
    onboarding.updateConsentPresented().set(false);
    defaults.set(Defaults::rawValue(Defaults::Key::hasSeenUpdateConsent), PlistValue(true));
}

void UpdateConsentActions::enable(bool autoDownload) const {
    requireMainActor();
    closeAndStore();
    // Both settings are in place before startUpdater, so the updater starts with the person's
    // choices.
    updates.setChecksAutomatically(true);
    updates.setDownloadsAutomatically(autoDownload);
    updates.startUpdater();
    onboarding.showOnboardingIfNeeded();
}

void UpdateConsentActions::disable() const {
    requireMainActor();
    closeAndStore();
    updates.setChecksAutomatically(false);
    onboarding.showOnboardingIfNeeded();
}

}  // namespace vell
