/*
 * Wires an item manager to the managers around it for tests, without a whole application state.
 * The constructor builds the settings, the spacing manager, the item manager and its neighbours
 * from the given parts, and the dependency functions hand out these same objects, so everything
 * made from one assembly shares its state. The menu-bar manager is made separately, by installing
 * it. Until then the queries on sections, the bar panel and the average colour give empty results.
 */
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"

#include "Platform/Platform.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/ZelBar/Views/ZelBarPanel.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"
#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"
#include "tests/Vell/Settings/TestAppSettings.h"

#include <utility>

namespace vell::test {

namespace {

// An empty maker means the standard item manager. A test passes its own to get a subclass, for
// instance one that records calls, built from the same dependencies.
std::unique_ptr<MenuBarItemManager> makeItemManager(const ItemManagerMaker& maker,
                                                    MenuBarItemManager::Dependencies dependencies) {
    return maker ? maker(std::move(dependencies)) : std::make_unique<MenuBarItemManager>(std::move(dependencies));
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here. The
// settings and the spacing manager have to come before the item manager, which is built from them,
// and the navigation state before the notifications. The event manager's dependencies refer to
// both the settings and the item manager, so it has to follow those.
ItemManagerAssembly::ItemManagerAssembly(Parts parts)
    : platform_(parts.platform),
      defaults_(parts.defaults),
      screenCapture_(parts.screenCapture),
      settings_(makeAppSettings(parts.platform, parts.notifications, parts.defaults, parts.systemDefaults,
                                parts.reader.itemService())),
      spacing_(std::make_unique<MenuBarItemSpacingManager>(
          spacingManagerDependencies(parts.systemDefaults, parts.platform.workspace(), parts.reader))),
      itemManager_(makeItemManager(parts.makeItemManager,
                                   test::itemManagerDependencies(parts.platform, parts.reader, settings_->advanced(),
                                                                 settings_->general(), *spacing_, parts.defaults,
                                                                 std::move(parts.log)))),
      profiles_(parts.profileManager ? std::move(parts.profileManager) : std::make_unique<ProfileManager>()),
      appearance_(parts.defaults, {}),
      itemGroups_(parts.defaults),
      navigation_(parts.defaults),
      notifications_({parts.platform.userNotifications(), parts.platform.workspace(), navigation_, [] {}, [] {}}),
      hidEvents_(hidEventManagerDependencies(parts.screenCapture)) {}

ItemManagerAssembly::~ItemManagerAssembly() = default;

// Serves a test that wants a further item manager on other defaults: it shares this assembly's
// reader, settings and spacing manager, and only the stored values are separate.
MenuBarItemManager::Dependencies ItemManagerAssembly::itemManagerDependencies(UserDefaults& defaults) {
    // The qualifier is needed because the member function of the same name hides the free one.
    return test::itemManagerDependencies(platform_, itemManager_->reader(), settings_->advanced(),
                                         settings_->general(), *spacing_, defaults);
}

// The assembly passes itself as the source of sections. There is no spacer manager here, so that
// collaborator is null.
MenuBarItemManager::Collaborators ItemManagerAssembly::collaborators() {
    return {
        .sections = *this,
        .profiles = *profiles_,
        .spacers = nullptr,
        .images = imageCache_,
        .input = hidEvents_,
        .notifications = notifications_,
        .isDraggingMenuBarItem = isDraggingMenuBarItem,
        .navigation = navigation_,
        .itemGroups = itemGroups_.groupSet,
    };
}

// The constructor calls this before the object is complete, so it may use only members that are
// initialised earlier than the event manager.
HIDEventManager::Dependencies ItemManagerAssembly::hidEventManagerDependencies(ScreenCapture* screenCapture,
                                                                              TooltipDisplay* tooltips) {
    return {
        .platform = platform_,
        .settings = settings_.get(),
        .items = *itemManager_,
        .menuBar = menuBarManager_,
        .screenCapture = screenCapture,
        .tooltips = tooltips,
    };
}

// The item manager fills two roles, as the source of items and as the one reporting moves, and the
// assembly itself answers for the menu bar.
MenuBarItemImageCache::Dependencies ItemManagerAssembly::imageCacheDependencies(const Permission& screenRecording,
                                                                              Corvin::Connection& captureService) {
    return {
        .navigation = navigation_,
        .advanced = settings_->advanced(),
        .screenRecording = screenRecording,
        .captureService = captureService,
        .items = *itemManager_,
        .moves = *itemManager_,
        .menuBar = *this,
        .screens = platform_.screens(),
        .bridging = Bridging(platform_.windowServer()),
        .workspace = platform_.workspace(),
        .host = platform_.host(),
    };
}

// The control items' dependencies are given by position, so their order here has to follow the
// order of the fields in that type.
MenuBarManager::Dependencies ItemManagerAssembly::menuBarManagerDependencies(const Constants& constants) {
    AppSettings& appSettings = *settings_;
    return {
        .platform = platform_,
        .controlItems = {platform_.statusBar(), platform_.statusItemDefaults(), platform_.screens(),
                         appSettings.general(), appSettings.advanced(), appSettings.hotkeys(),
                         appSettings.triggers().featureFlags(), Bridging(platform_.windowServer()),
                         platform_.workspace(), platform_.keyboard(), constants, "Vell", *this},
        .hotkeys = appSettings.hotkeys(),
        .displays = appSettings.displaySettings(),
        .items = *itemManager_,
        .activation = *itemManager_,
        .reader = itemManager_->reader(),
        .appearance = appearance_,
        .images = imageCache_,
        .navigation = navigation_,
        .activeSpace = activeSpace,
        .hotkeyActions = hotkeyActions_.publisher(),
        .itemHotkeysWrites = profiles_->itemHotkeysWrites(),
        .screenCapture = screenCapture_,
        .makeZelBar =
            [this](WindowCapture& windowCapture) {
                // The panel is made only when the menu-bar manager calls this. The captured
                // assembly must still be alive at that time.
                return std::make_unique<ZelBarPanel>(
                    ZelBarPanel::Dependencies{navigation_, platform_, windowCapture, "Vell"});
            },
    };
}

// The new manager is made but not started, which leaves a test free to prepare it first. A second
// call replaces the earlier manager, and references to that one are then no longer valid.
MenuBarManager& ItemManagerAssembly::installMenuBarManager(const Constants& constants) {
    menuBarManager_ = std::make_unique<MenuBarManager>(menuBarManagerDependencies(constants));
    return *menuBarManager_;
}

// Starting follows at once here, for tests that need the dividers present in the menu bar.
void ItemManagerAssembly::installDividers() {
    installMenuBarManager(Constants::main()).start();
}

// Null stands for two cases: no menu-bar manager is installed yet, or the installed one has no
// section of that name.
ControlItem* ItemManagerAssembly::controlItem(MenuBarSectionName name) const {
    MenuBarSection* const section = menuBarManager_ ? menuBarManager_->section(name) : nullptr;
    return section ? &section->controlItem() : nullptr;
}

void ItemManagerAssembly::closeZelBar() {
    if (menuBarManager_) menuBarManager_->zelBarPanel().close();
}

// Empty both without a menu-bar manager and when the panel is on no screen, so a caller cannot
// tell these cases apart.
std::optional<DisplayID> ItemManagerAssembly::zelBarDisplayID() const {
    if (!menuBarManager_) return std::nullopt;
    const std::optional<Screen> screen = menuBarManager_->zelBarPanel().screen();
    return screen ? std::optional(screen->displayID) : std::nullopt;
}

std::optional<MenuBarSectionName> ItemManagerAssembly::zelBarSection() const {
    return menuBarManager_ ? menuBarManager_->zelBarPanel().currentSection() : std::nullopt;
}

// Without a menu-bar manager the observer is dropped and an empty subscription returned.
// Installing a manager afterwards does not connect it, so observe only after installing.
Subscription ItemManagerAssembly::observeAverageColor(
    std::function<void(const std::optional<MenuBarAverageColorInfo>&)> observer) {
    if (!menuBarManager_) return {};
    return menuBarManager_->averageColorInfo.publisher().sink(std::move(observer));
}

}  // namespace vell::test
