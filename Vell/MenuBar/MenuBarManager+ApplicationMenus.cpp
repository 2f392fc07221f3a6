/*
 * Hides the menus of the frontmost application by activating this one, and gives them back by
 * deactivating it. A hide sets its state flags at once and leaves the activation to a task that
 * runs in two steps; a show cancels that task before it undoes the state. The automatic path
 * starts from the sections now shown in the menu bar and either ends an automatic hide or starts a
 * check for overflow. Everything here shares the hiding flags and runs on the main thread.
 */
#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/MenuBar/MenuBarScreens.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Settings/GeneralSettings.h"

#include <chrono>

namespace vell {

namespace {

// Time for the first activation to settle before the policy is worked out again.
constexpr Duration kSecondActivationDelay = std::chrono::milliseconds(25);

ActivationPolicy policyFor(bool isAccessory) { return isAccessory ? ActivationPolicy::accessory : ActivationPolicy::regular; }

}  // namespace

void MenuBarManager::hideApplicationMenus(bool isManual) {
    requireMainActor();
    if (!isStarted_) {
        diagLog_.error("Error hiding application menus: Missing app state");
        return;
    }
    // A second call while hiding is a no-op, so a manual request made during an automatic hide
    // does not turn it into a manual one.
    if (isHidingApplicationMenus.get()) return;
    diagLog_.info("Hiding application menus");
    isHidingApplicationMenus.set(true);
    if (isManual) isManuallyHidingApplicationMenus.set(true);
    // Must come before the pending flag is set below, since cancelling resets that flag to false.
    cancelHideApplicationMenusActivationTask();
    // Accessory keeps the Dock icon away. It is chosen for an automatic hide with the setting on,
    // no window of ours visible and a policy that is not already regular; one condition failing
    // gives regular.
    const bool isAccessory = general_.hideDockIconWhenToggling.get() && !isManual && !application_.hasVisibleAppUI() &&
                             platform_.workspace().activationPolicy() != ActivationPolicy::regular;
    pendingHideActivationIsAccessory.set(isAccessory);
    hideApplicationMenusActivationTask =
        startTask(RunLoop::main(), runHideActivation(this, isAccessory, isManual));
}

// The first activation takes the menus away; the second, once the first has settled, makes sure it holds with
// the policy that fits by then.
Task<void> MenuBarManager::runHideActivation(MenuBarManager* manager, bool isAccessory, bool isManual) {
    // The task starts after hideApplicationMenus has returned, so a show may have come first;
    // activating then would take the menus away again.
    if (isTaskCancelled() || !manager->isHidingApplicationMenus.get()) co_return;
    manager->application_.activate(policyFor(isAccessory));
    co_await sleepUnlessCancelled(kSecondActivationDelay);
    // The same check once more, because a show can also arrive during the delay.
    if (isTaskCancelled() || !manager->isHidingApplicationMenus.get()) co_return;
    const ActivationPolicy policy = manager->policyAfterHideActivation(isManual);
    manager->pendingHideActivationIsAccessory.set(policy == ActivationPolicy::accessory);
    manager->application_.activate(policy);
}

// Decides afresh from the state after the delay. A visible window wins and gives regular; so does
// a policy that is already regular while the Dock setting is on. Otherwise an automatic hide with
// the setting on gives accessory, and a manual one gives regular.
ActivationPolicy MenuBarManager::policyAfterHideActivation(bool isManual) {
    const bool hidesDockIcon = general_.hideDockIconWhenToggling.get();
    if (application_.hasVisibleAppUI()) return ActivationPolicy::regular;
    if (hidesDockIcon && platform_.workspace().activationPolicy() == ActivationPolicy::regular) {
        return ActivationPolicy::regular;
    }
    return policyFor(hidesDockIcon && !isManual);
}

void MenuBarManager::showApplicationMenus() {
    requireMainActor();
    // Comes before the check for a started manager, so a pending activation is dropped even when
    // the rest is skipped.
    cancelHideApplicationMenusActivationTask();
    if (!isStarted_) {
        diagLog_.error("Error showing application menus: Missing app state");
        return;
    }
    diagLog_.info("Showing application menus");
    platform_.workspace().setActivationPolicy(ActivationPolicy::accessory);
    platform_.workspace().deactivate();
    isHidingApplicationMenus.set(false);
    isManuallyHidingApplicationMenus.set(false);
}

void MenuBarManager::cancelHideApplicationMenusActivationTask() {
    requireMainActor();
    // Assigning an empty handle lets go of the old one, which cancels its task.
    hideApplicationMenusActivationTask = {};
    pendingHideActivationIsAccessory.set(false);
}

bool MenuBarManager::isActiveSpaceFullscreen() const {
    return activeSpace_.get().isFullscreen;
}

void MenuBarManager::updateApplicationMenusVisibility() {
    requireMainActor();
    if (!isStarted_) return;
    if (!advanced_.hideApplicationMenus.get() || general_.hideDockIconWhenToggling.get()) return;
    // With the separate bar in use on this display, the sections do not compete with the
    // application menus for room.
    if (displays_.configuration(MenuBarScreens::activeMenuBarDisplayElseMain()).useZelBar) return;
    if (isMenuBarHiddenBySystem.get() || isActiveSpaceFullscreen() || navigation_.isSettingsPresented.get()) {
        return;
    }
    // A section counts as inline when it is shown in the menu bar itself and not in the panel.
    const auto isShownInline = [this](MenuBarSectionName name) {
        const MenuBarSection* shown = section(name);
        return shown && !shown->isHidden() && zelBarPanel_->currentSection() != name;
    };
    const bool isHiddenShownInline = isShownInline(MenuBarSectionName::hidden);
    const bool isAlwaysHiddenShownInline = isShownInline(MenuBarSectionName::alwaysHidden);
    if (!isHiddenShownInline && !isAlwaysHiddenShownInline) {
        // Nothing inline needs the room any more, so the menus come back, unless the person hid
        // them by hand: a manual hide lasts until showApplicationMenus is called for another
        // reason.
        if (isHidingApplicationMenus.get() && !isManuallyHidingApplicationMenus.get()) showApplicationMenus();
        return;
    }
    const auto screen = MenuBarScreens::activeMenuBarScreenElseMain();
    if (!screen) return;
    // The two flags are passed by value, so the check works with the sections as they were at this
    // moment.
    overflowChecks_.add(startTask(
        RunLoop::main(), checkApplicationMenusOverflow(this, *screen, isHiddenShownInline,
                                                     isAlwaysHiddenShownInline)));
}

}  // namespace vell
