#include "Vell/App/AppState.h"

#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/ApplicationWindows.h"

namespace vell {

namespace {

bool isWindowOpen(ZelWindowIdentifier identifier) {
    const QWidget* window = windowWithIdentifier(rawValue(identifier));
    return window && window->isVisible();
}

}  // namespace

void AppState::activate(std::optional<ActivationPolicy> policy) {
    Workspace& workspace = PlatformBinding::platform().workspace();
    if (policy) {
        if (*policy == ActivationPolicy::regular && menuBarManager_ &&
            menuBarManager_->pendingHideActivationIsAccessory.get()) {
            menuBarManager_->cancelHideApplicationMenusActivationTask();
        }
        workspace.setActivationPolicy(*policy);
    }
    workspace.activateIgnoringOtherApps();
}

bool AppState::hasVisibleAppUI() {
    return navigationState_.isSettingsPresented.get() || navigationState_.isSearchPresented.get() ||
           navigationState_.isZelBarPresented.get() || isWindowOpen(ZelWindowIdentifier::settings) ||
           isWindowOpen(ZelWindowIdentifier::permissions);
}

}  // namespace vell
