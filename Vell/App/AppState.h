#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Vell/App/AppNavigationState.h"
#include "Vell/App/UpdatesManager.h"
#include "Vell/App/UserNotificationManager.h"
#include "Vell/Foundation/SpaceInfo.h"
#include "Vell/Input/HotkeyAction.h"
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "Vell/ItemImages/MenuBarItemImageCache.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/MenuBarItemSpacingManager.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarSpacerManager.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/PermissionsManaging.h"
#include "Vell/UI/ZelWindowIdentifier.h"
#include "Platform/Workspace/ActivationPolicy.h"

#include <memory>
#include <optional>

namespace vell {

class AppPermissions;

// A restart of the application, asked for.
struct RelaunchRequest {};
class AppSettings;
class UserDefaults;

// The owner of the application's long-lived managers, for the life of the process; the managers reach each
// other through it. It owns the settings container and the permissions (made by the assembler in that order,
// settings first, and handed over), the spacing manager, the item manager and the profile manager, each set
// when it is made and never replaced, and the item groups; and it hands on the actions the hotkeys, the
// onboarding and the window requests ask for to the parts of the application that carry them out.
class AppState {
public:
    // Whoever fills one in includes AppSettings.h and AppPermissions.h.
    struct Managers {
        std::unique_ptr<AppSettings> settings;
        std::unique_ptr<AppPermissions> permissions;
        std::unique_ptr<MenuBarItemSpacingManager> spacingManager;
        std::unique_ptr<MenuBarItemManager> itemManager;
        std::unique_ptr<ProfileManager> profileManager;
        // A plain one when none is given.
        std::unique_ptr<MenuBarItemImageCache> imageCache;
    };

    explicit AppState(Managers managers);
    // The managers only; for the parts that need neither settings nor permissions.
    AppState(std::unique_ptr<MenuBarItemSpacingManager> spacingManager,
             std::unique_ptr<MenuBarItemManager> itemManager, std::unique_ptr<ProfileManager> profileManager);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Stops the process with a message when it was made without them.
    AppSettings& settings() const;
    AppPermissions& permissions() const;
    MenuBarItemSpacingManager& spacingManager() const { return *spacingManager_; }
    MenuBarItemManager& itemManager() const { return *itemManager_; }
    ProfileManager& profileManager() const { return *profileManager_; }
    MenuBarItemGroupManager& itemGroupManager() { return itemGroupManager_; }
    const MenuBarSpacerManager& spacerManager() const { return spacerManager_; }
    UpdatesManager& updatesManager() { return updatesManager_; }
    MenuBarItemImageCache& imageCache() const { return *imageCache_; }
    AppNavigationState& navigationState() { return navigationState_; }
    UserNotificationManager& userNotificationManager() { return userNotificationManager_; }

    // The sections and their control items; none until the application hands them over at launch.
    MenuBarManager* menuBarManager() const { return menuBarManager_.get(); }
    void setMenuBarManager(std::unique_ptr<MenuBarManager> manager) { menuBarManager_ = std::move(manager); }

    // True while the person drags a menu-bar item.
    Observable<bool> isDraggingMenuBarItem{false};
    // The Space the active menu bar's display shows.
    Observable<SpaceInfo> activeSpace{SpaceInfo{}};

    // Makes the application active, whichever application is active now. With a policy, the application takes
    // it first; a regular one cancels a pending accessory activation of the menu-bar manager's application-menus
    // hiding (AppState+Activation.cpp).
    void activate(std::optional<ActivationPolicy> policy);
    // While the settings, search or Zel-bar interface is presented, or the settings or permissions window is
    // open.
    bool hasVisibleAppUI();

    // A hotkey asks for its action here; the managers that carry the actions out listen to hotkeyActions.
    void performHotkeyAction(HotkeyAction action) { hotkeyActions_.send(action); }
    Publisher<HotkeyAction> hotkeyActions() const { return hotkeyActions_.publisher(); }

    // The continue action of the permissions window: marks onboarding as seen and the first launch as
    // completed in `defaults`, then hands the current permissions state to the application core, which listens
    // to onboardingCompletions.
    void completeOnboarding(UserDefaults& defaults);
    Publisher<PermissionsState> onboardingCompletions() const { return onboardingCompletions_.publisher(); }

    // Opens a window by its identifier; the windows' owner listens to windowRequests.
    void openWindow(ZelWindowIdentifier identifier) { windowRequests_.send(identifier); }
    Publisher<ZelWindowIdentifier> windowRequests() const { return windowRequests_.publisher(); }

    // Restarts the application, once: a second request while the first is under way does nothing. The
    // application core carries it out (saves the image cache, opens a new instance, quits) and listens to
    // relaunchRequests.
    void relaunch();
    Publisher<RelaunchRequest> relaunchRequests() const { return relaunchRequests_.publisher(); }

private:
    const std::unique_ptr<AppSettings> settings_;
    const std::unique_ptr<AppPermissions> permissions_;
    const std::unique_ptr<MenuBarItemSpacingManager> spacingManager_;
    const std::unique_ptr<MenuBarItemManager> itemManager_;
    const std::unique_ptr<ProfileManager> profileManager_;
    const std::unique_ptr<MenuBarItemImageCache> imageCache_;
    MenuBarItemGroupManager itemGroupManager_;
    MenuBarSpacerManager spacerManager_;
    AppNavigationState navigationState_;
    PassthroughSubject<HotkeyAction> hotkeyActions_;
    PassthroughSubject<PermissionsState> onboardingCompletions_;
    PassthroughSubject<ZelWindowIdentifier> windowRequests_;
    PassthroughSubject<RelaunchRequest> relaunchRequests_;
    bool isRelaunching_ = false;
    UpdatesManager updatesManager_;
    UserNotificationManager userNotificationManager_;
    std::unique_ptr<MenuBarManager> menuBarManager_;
};

}  // namespace vell
