/*
 * Builds the application state and the bundles of references its managers are made with. create
 * makes the independent managers first, each from those before it, moves them into the state, and
 * then adds what needs the finished state: the menu-bar manager, the overlay host and the editor
 * panels. The dependency methods below fill in links between managers that could not be given at
 * construction. Most links are plain references, so order of creation and lifetime matter
 * throughout.
 */
#include "Vell/App/AppState.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Host/Host.h"
#include "Platform/Platform.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/App/ServiceConnections.h"
#include "Vell/Automation/TriggerScriptRunner.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Search/Views/MenuBarSearchPanel.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/UI/Kit/CustomTooltipPanel.h"
#include "Vell/ZelBar/Views/ZelBarPanel.h"

namespace vell {

namespace {

// One name for the spacers, the control items and the Zel bar, passed along from create.
constexpr char kDisplayName[] = "Vell";

}  // namespace

std::shared_ptr<AppState> AppState::create(const Facilities& facilities) {
    Platform& platform = facilities.platform;
    const auto logger = DiagnosticLogger::shared();
    auto services = std::make_unique<ServiceConnections>(logger);
    // This reference stays good after services moves into the state below, because moving a
    // unique_ptr leaves the object it owns where it is. The same holds for the references taken
    // from itemReader, settings and spacingManager.
    Pellis::Connection& itemService = services->pellis;
    // Bridging is made afresh wherever one is needed, over the same window server.
    auto itemReader = std::make_unique<MenuBarItemReader>(Bridging(platform.windowServer()), platform.workspace(),
                                                          itemService, facilities.defaults);
    auto settings = std::make_unique<AppSettings>(AppSettings::Facilities{
        .notificationCenter = facilities.notifications,
        .hotKeys = platform.hotKeys(),
        .screens = platform.screens(),
        .bridging = Bridging(platform.windowServer()),
        .workspace = platform.workspace(),
        .systemState = SystemStateMonitor::Dependencies::of(platform),
        .resyncLogging = [&itemService] { return itemService.syncLogging(); },
        .defaults = facilities.defaults,
        .systemDefaults = facilities.systemDefaults,
    });
    // The closure owns the runner through a shared_ptr, which keeps it alive for as long as the
    // triggers hold the closure and lets copies of the closure share one runner.
    settings->triggers().setScriptRunner(
        [runner = std::make_shared<const TriggerScriptRunner>()](std::string path, std::set<std::string> expected,
                                                                 double timeout) {
            return runner->run(std::move(path), std::move(expected), timeout);
        });
    auto permissions =
        std::make_unique<AppPermissions>(facilities.screenCapture, platform.workspace(), facilities.strings);
    auto spacingManager = std::make_unique<MenuBarItemSpacingManager>(MenuBarItemSpacingManager::Dependencies{
        .systemDefaults = facilities.systemDefaults,
        .workspace = platform.workspace(),
        .items = *itemReader,
        .defaultsTool = Constants::toolPath(facilities.constants.menuBarItemSpacingExecutableURL()),
        .launchctlTool = Constants::toolPath(facilities.constants.launchctlExecutableURL()),
        .launchAgentDirectories = {platform.host().launchAgentDirectory()},
        .ownBundleIdentifier = Bundle::main().identifier()});
    // Comes after the reader, the settings and the spacing manager because it takes references to
    // parts of each. What it needs from managers made later is gathered in
    // itemManagerCollaborators.
    auto itemManager = std::make_unique<MenuBarItemManager>(MenuBarItemManager::Dependencies{
        .platform = platform,
        .reader = *itemReader,
        .advanced = settings->advanced(),
        .general = settings->general(),
        .spacing = *spacingManager,
        .defaults = facilities.defaults});
    auto spacerManager = std::make_unique<MenuBarSpacerManager>(MenuBarSpacerManager::Dependencies{
        platform.statusBar(), platform.statusItemDefaults(), facilities.defaults, kDisplayName});
    auto profileManager = std::make_unique<ProfileManager>();

    auto appState = std::make_shared<AppState>(Managers{
        .platform = platform,
        .itemReader = std::move(itemReader),
        .settings = std::move(settings),
        .permissions = std::move(permissions),
        .spacingManager = std::move(spacingManager),
        .itemManager = std::move(itemManager),
        .profileManager = std::move(profileManager),
        .imageCache =
            [&facilities](const MenuBarItemImageCache::Dependencies& dependencies) {
                return std::make_unique<MenuBarItemImageCache>(dependencies, &facilities.screenCapture);
            },
        .spacerManager = std::move(spacerManager),
        .defaults = &facilities.defaults,
        .logger = logger,
        .services = std::move(services),
        .windowServer = &platform.windowServer(),
        .screens = &platform.screens(),
        .workspace = &platform.workspace(),
        .screenCapture = &facilities.screenCapture,
    });
    // Must follow the construction of the state, since the dependencies refer to the state itself,
    // its image cache and its item manager.
    appState->setMenuBarManager(std::make_unique<MenuBarManager>(
        appState->menuBarManagerDependencies(platform, facilities.constants, kDisplayName)));
    // Needs the menu-bar manager set just above; without it this call returns early and leaves no
    // overlay host.
    appState->makeOverlayHost(platform);
    appState->setUpEditorPanels(platform);
    CustomTooltipPanel::shared().followAppearance(platform.host());
    return appState;
}

// The item manager fills two roles here, as the source of items and of their moves, and the state
// stands in for the menu bar. The item manager must therefore be in place before the image cache
// is made.
MenuBarItemImageCache::Dependencies AppState::imageCacheDependencies() {
    return {
        .navigation = navigationState_,
        .advanced = settings().advanced(),
        .screenRecording = permissions().screenRecording(),
        .captureService = captureService(),
        .items = *itemManager_,
        .moves = *itemManager_,
        .menuBar = *this,
        .screens = platform_.screens(),
        .bridging = Bridging(platform_.windowServer()),
        .workspace = platform_.workspace(),
        .host = platform_.host(),
    };
}

// Needs the item manager, the image cache and the profile manager to exist, as each is
// dereferenced here. The two panel factories run later and refer to the navigation state and the
// platform, so the menu-bar manager must not outlive this state.
MenuBarManager::Dependencies AppState::menuBarManagerDependencies(Platform& platform, const Constants& constants,
                                                                  std::string displayName) {
    AppSettings& appSettings = settings();
    return {
        .platform = platform,
        .controlItems = {platform.statusBar(), platform.statusItemDefaults(), platform.screens(), appSettings.general(),
                         appSettings.advanced(), appSettings.hotkeys(), appSettings.triggers().featureFlags(),
                         Bridging(platform.windowServer()), platform.workspace(), platform.keyboard(), constants,
                         displayName,
                         *this},
        .hotkeys = appSettings.hotkeys(),
        .displays = appSettings.displaySettings(),
        .items = *itemManager_,
        .activation = *itemManager_,
        .reader = itemManager_->reader(),
        .appearance = appearanceManager_,
        .images = *imageCache_,
        .navigation = navigationState_,
        .activeSpace = activeSpace,
        .hotkeyActions = hotkeyActions(),
        .itemHotkeysWrites = profileManager_->itemHotkeysWrites(),
        .screenCapture = screenCapture_,
        .makeZelBar =
            [&navigation = navigationState_, &platform, displayName](WindowCapture& windowCapture) {
                // The display name is captured by value, as the parameter is gone by the time this
                // factory runs.
                return std::make_unique<ZelBarPanel>(
                    ZelBarPanel::Dependencies{navigation, platform, windowCapture, displayName});
            },
        .makeSearchPanel = [&platform, this](WindowCapture& windowCapture) -> std::unique_ptr<SearchPanel> {
            return std::make_unique<MenuBarSearchPanel>(navigationState_, platform, windowCapture);
        },
    };
}

// The image cache is made from the item manager, and the item manager in turn needs the image
// cache. Passing these partners separately from the constructor's dependencies breaks that circle,
// so this may be called only once the image cache exists.
MenuBarItemManager::Collaborators AppState::itemManagerCollaborators() {
    return {
        .sections = *this,
        .profiles = *profileManager_,
        .spacers = spacerManager_.get(),
        .images = *imageCache_,
        .input = hidEventManager_,
        .notifications = userNotificationManager_,
        .isDraggingMenuBarItem = isDraggingMenuBarItem,
        .navigation = navigationState_,
        .itemGroups = itemGroupManager_.groupSet,
    };
}

// The four parts that applying a profile can change, lent by reference, so the item and spacing
// managers must already exist.
ProfileManager::ApplyTargets AppState::profileApplyTargets() {
    return {settings(), *spacingManager_, *itemManager_, appearanceManager_};
}

// The screen capture comes in as a parameter and may be null. The tooltip panel is the shared one,
// which create has already set to follow the host's appearance.
HIDEventManager::Dependencies AppState::hidEventManagerDependencies(Platform& platform,
                                                                    ScreenCapture* screenCapture) {
    return {
        .platform = platform,
        .settings = settings_.get(),
        .items = *itemManager_,
        .menuBar = menuBarManager_,
        .screenCapture = screenCapture,
        .tooltips = &CustomTooltipPanel::shared(),
    };
}

}  // namespace vell
