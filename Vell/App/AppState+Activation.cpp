/*
 * Brings the application to the front, switching its activation policy first when one is given;
 * without one the policy stays as it is.
 */
#include "Vell/App/AppState.h"

#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"

namespace vell {

void AppState::activate(std::optional<ActivationPolicy> policy) {
    Workspace& workspace = platform_.workspace();
    if (policy) {
        // A pending hide of the application menus may be about to activate as an accessory. It is
        // cancelled before the regular policy is set, so that it cannot run afterwards and undo
        // it.
        if (*policy == ActivationPolicy::regular && menuBarManager_ &&
            menuBarManager_->pendingHideActivationIsAccessory.get()) {
            menuBarManager_->cancelHideApplicationMenusActivationTask();
        }
        workspace.setActivationPolicy(*policy);
    }
    workspace.activateIgnoringOtherApps();
}

}  // namespace vell
