#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/App/UserNotificationManager.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/Foundation/SpaceInfo.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ImageCache/MenuBarPictureContext.h"
#include "Vell/Input/HIDEvents/HIDEventManager.h"
#include "Vell/Input/HotkeyAction.h"
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "Vell/ItemManager/ControlItems/SectionControlItems.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <functional>
#include <memory>
#include <string>

namespace vell {
class Constants;
class MenuBarItemReader;
class NotificationCenter;
class Platform;
class ScreenCapture;
class UserDefaults;
}  // namespace vell

namespace vell::test {

// Makes a test's own item manager from what the assembly's settings and spacing give it.
using ItemManagerMaker = std::function<std::unique_ptr<MenuBarItemManager>(MenuBarItemManager::Dependencies)>;

// What surrounds the item manager in the application, made over the test's platform, reader and defaults domains
// without the application: the settings, the item spacing, the item manager (the test's own when it makes one) and
// the profiles; the image cache (a plain one), the appearance, the item groups, the navigation state, the user
// notifications, the drag flag and the HID event manager; and, once installed, the menu-bar manager, whose
// sections' control items the assembly answers to the item manager (none while there is no menu-bar manager) and
// whose control items find the application's actions answered by a stand-in that does nothing; the menu bar as
// an image cache's pictures depend on it, from the menu-bar manager. Nothing is set up or started until the test
// says so.
class ItemManagerAssembly final : public SectionControlItems, private ApplicationActions, private MenuBarPictureContext {
public:
    struct Parts {
        Platform& platform;
        MenuBarItemReader& reader;
        NotificationCenter& notifications;
        UserDefaults& defaults;
        UserDefaults& systemDefaults;
        DiagLog log = DiagLog("MenuBarItemManager");
        ItemManagerMaker makeItemManager = nullptr;
        // The plain profile manager when none is given.
        std::unique_ptr<ProfileManager> profileManager = nullptr;
        // What the menu-bar colour and the HID event manager capture the screen with; none, as for an application
        // made without screen capture, when not given.
        ScreenCapture* screenCapture = nullptr;
    };

    explicit ItemManagerAssembly(Parts parts);
    ~ItemManagerAssembly();
    ItemManagerAssembly(const ItemManagerAssembly&) = delete;
    ItemManagerAssembly& operator=(const ItemManagerAssembly&) = delete;

    AppSettings& settings() const { return *settings_; }
    MenuBarItemSpacingManager& spacingManager() const { return *spacing_; }
    MenuBarItemManager& itemManager() const { return *itemManager_; }
    ProfileManager& profileManager() const { return *profiles_; }
    MenuBarItemImageCache& imageCache() { return imageCache_; }
    MenuBarAppearanceManager& appearanceManager() { return appearance_; }
    MenuBarItemGroupManager& itemGroupManager() { return itemGroups_; }
    AppNavigationState& navigationState() { return navigation_; }
    UserNotificationManager& userNotificationManager() { return notifications_; }
    HIDEventManager& hidEventManager() { return hidEvents_; }
    // What a profile's application changes, as the application hands it over.
    ProfileApplyTargets profileApplyTargets() { return {*settings_, *spacing_, *itemManager_, appearance_}; }

    // A second item manager on the assembly's settings and spacing, with its values in `defaults`.
    MenuBarItemManager::Dependencies itemManagerDependencies(UserDefaults& defaults);
    // What the item manager's start hands it, as the application's set-up fills it in.
    MenuBarItemManager::Collaborators collaborators();
    std::shared_ptr<const MenuBarItemManager::Collaborators> sharedCollaborators() {
        return std::make_shared<const MenuBarItemManager::Collaborators>(collaborators());
    }

    // A HID event manager over the assembly's settings, item manager and menu-bar manager, as the application
    // makes one, showing tooltips on `tooltips` only while `screenCapture` says the screen may be recorded (either
    // none: never).
    HIDEventManager::Dependencies hidEventManagerDependencies(ScreenCapture* screenCapture,
                                                              TooltipDisplay* tooltips = nullptr);
    // An image cache over the assembly's navigation state, settings, item manager, menu bar and platform, as the
    // application makes one, with the screen-recording permission and the capture service the application owns.
    MenuBarItemImageCache::Dependencies imageCacheDependencies(const Permission& screenRecording,
                                                               Corvin::Connection& captureService);

    // The menu-bar manager and its making; none until installed.
    MenuBarManager* menuBarManager() const { return menuBarManager_.get(); }
    void setMenuBarManager(std::unique_ptr<MenuBarManager> manager) { menuBarManager_ = std::move(manager); }
    MenuBarManager::Dependencies menuBarManagerDependencies(const Constants& constants);
    // Installs a menu-bar manager, whose control items have no status items until started; returns it.
    MenuBarManager& installMenuBarManager(const Constants& constants);
    // The sections and their dividers in the platform's menu bar: a menu-bar manager installed and started.
    void installDividers();

    // What the item manager asks of the sections, from the menu-bar manager; nothing without one.
    ControlItem* controlItem(MenuBarSectionName name) const override;
    void closeZelBar() override;

    // True while the person drags a menu-bar item.
    Observable<bool> isDraggingMenuBarItem{false};
    // The Space the active menu bar's display shows: Space 0, as for an application made without a window server.
    Observable<SpaceInfo> activeSpace{SpaceInfo{}};

private:
    // The application's actions, which no test of the item manager asks for.
    const Observable<bool>& draggingMenuBarItem() const override { return isDraggingMenuBarItem; }
    std::shared_ptr<Menu> profilesMenu(Responder*) const override { return nullptr; }
    void applyProfileFromMenu(const UUID&, ProfileFailure) override {}
    void showSearchPanel() override {}
    void checkForUpdates() override {}
    void relaunch() override {}
    void activate(std::optional<ActivationPolicy>) override {}
    bool hasVisibleAppUI() override { return false; }

    // The menu bar as the pictures depend on it: nothing without a menu-bar manager.
    std::optional<DisplayID> zelBarDisplayID() const override;
    std::optional<MenuBarSectionName> zelBarSection() const override;
    Subscription observeAverageColor(
        std::function<void(const std::optional<MenuBarAverageColorInfo>&)> observer) override;

    Platform& platform_;
    UserDefaults& defaults_;
    ScreenCapture* const screenCapture_;
    const std::unique_ptr<AppSettings> settings_;
    const std::unique_ptr<MenuBarItemSpacingManager> spacing_;
    const std::unique_ptr<MenuBarItemManager> itemManager_;
    const std::unique_ptr<ProfileManager> profiles_;
    MenuBarItemImageCache imageCache_;
    MenuBarAppearanceManager appearance_;
    MenuBarItemGroupManager itemGroups_;
    AppNavigationState navigation_;
    UserNotificationManager notifications_;
    PassthroughSubject<HotkeyAction> hotkeyActions_;
    // Before the HID event manager, which reads it.
    std::unique_ptr<MenuBarManager> menuBarManager_;
    HIDEventManager hidEvents_;
};

}  // namespace vell::test
