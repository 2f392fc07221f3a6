#include "Vell/UI/Settings/UpdateConsentActions.h"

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
    closeAndStore();
    updates.setChecksAutomatically(true);
    updates.setDownloadsAutomatically(autoDownload);
    updates.startUpdater();
    onboarding.showOnboardingIfNeeded();
}

void UpdateConsentActions::disable() const {
    closeAndStore();
    updates.setChecksAutomatically(false);
    onboarding.showOnboardingIfNeeded();
}

}  // namespace vell
