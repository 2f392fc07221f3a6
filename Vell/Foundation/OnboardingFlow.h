#pragma once

#include "Platform/Concurrency/Observable.h"

namespace vell {

// The first-run conversation as the application's windows take part in it: the two sheets the settings window
// shows while their flags are true, and the steps that move it on. The application state answers. Main thread
// only.
class OnboardingFlow {
public:
    // True while the settings window asks whether to check for updates automatically; its answer clears it.
    virtual Observable<bool>& updateConsentPresented() = 0;
    // True while the settings window shows the onboarding tour; its closing clears it.
    virtual Observable<bool>& onboardingPresented() = 0;
    // Shows the onboarding tour unless it was finished ("hasSeenOnboarding").
    virtual void showOnboardingIfNeeded() = 0;
    // The permissions window's continue: the application goes on with the permissions it has.
    virtual void completeOnboarding() = 0;

protected:
    ~OnboardingFlow() = default;
};

}  // namespace vell
