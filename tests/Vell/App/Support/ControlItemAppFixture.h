#pragma once

#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/PlatformBinding.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Platform/StatusBar/StatusItemDefaults.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/AppSettings.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Vell/Settings/TestAppSettings.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"

#include <memory>
#include <optional>
#include <vector>

namespace vell::test {

// A profile manager over a folder of the test's own that keeps what it was asked to apply, and what was active
// while it applied.
class RecordingProfileManager final : public ProfileManager {
public:
    struct Apply {
        UUID id;
        std::optional<UUID> previousProfileID;
        std::optional<UUID> activeProfileID;
        bool afterSectionSort;
    };

    explicit RecordingProfileManager(std::filesystem::path folder) : ProfileManager(std::move(folder)) {}

    void applyProfile(const Profile& profile, std::optional<UUID> previousProfileID, bool afterSectionSort) override {
        applied.push_back({profile.id, previousProfileID, activeProfileID.get(), afterSectionSort});
    }

    std::vector<Apply> applied;
};

// The control items on an in-process simulated Mac in virtual time, with the settings they read and an
// application state whose menu-bar manager holds them: their application actions and the hotkeys' presses are
// the state's. setUp() runs the manager's set-up and lets the first updates land.
class ControlItemAppTest : public sim::test::SimulatedMacTest {
protected:
    // The per-display settings' tasks end on the loop once they are gone.
    ~ControlItemAppTest() override {
        appState.reset();
        settle();
    }

    void setUp() {
        hotkeys.performSetup(appState);
        appState->startMenuBarManager();
        settle();
    }
    // Lets queued updates land and the debounced geometry pass: the frame and screen, then the on-screen frame
    // made of them.
    void settleGeometry() {
        for (int stage = 0; stage < 2; ++stage) {
            time.advance(std::chrono::milliseconds(60));
            settle();
        }
    }

    MenuBarManager& menuBarManager() { return *appState->menuBarManager(); }
    MenuBarItemManager& itemManager() { return appState->itemManager(); }
    ControlItem& controlItem(MenuBarSectionName name) { return menuBarManager().section(name)->controlItem(); }
    StatusItem& statusItem(MenuBarSectionName name) { return controlItem(name).storage().statusItem(); }
    ControlItem::Dependencies dependencies() { return menuBarDependencies().controlItems; }
    // What a menu-bar manager of the test's own works with: the application state's settings and managers.
    MenuBarManager::Dependencies menuBarDependencies() { return menuBarDependenciesOf(*appState); }
    // What a control item of the test's own shows and hides: the manager's sections.
    SectionControl& sections() { return menuBarManager(); }

    // The sections read the screens and the pointer of the platform bound to the process.
    PlatformBinding binding{platform};
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    const ResourceBundle appBundle{{{"VellDonateURL", ResourceBundle::string("https://example.com/donate")}}};
    const Constants constants{appBundle.bundle()};
    const TemporaryFolder profilesFolder{"Profiles"};
    // The application's screen capture, which the menu-bar colour samples through.
    const Bridging bridging{platform.windowServer()};
    WindowCapture windowCapture{platform.screenCapture()};
    ScreenCapture screenCapture{platform.screenCapture(), bridging, platform.workspace(), windowCapture};
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = itemReaderOver(platform, itemService, defaults);
    std::shared_ptr<AppState> appState = [this] {
        auto settings = makeAppSettings(platform, notifications, defaults, systemDefaults, itemService);
        auto spacing = std::make_unique<MenuBarItemSpacingManager>(
            spacingManagerDependencies(systemDefaults, platform.workspace(), reader));
        auto itemManager = std::make_unique<MenuBarItemManager>(itemManagerDependencies(
            platform, reader, settings->advanced(), settings->general(), *spacing, Defaults::store()));
        auto state = std::make_shared<AppState>(AppState::Managers{
            .platform = platform,
            .settings = std::move(settings),
            .permissions = nullptr,
            .spacingManager = std::move(spacing),
            .itemManager = std::move(itemManager),
            .profileManager = std::make_unique<RecordingProfileManager>(profilesFolder.path()),
            .defaults = &defaults,
            .screenCapture = &screenCapture,
        });
        state->setMenuBarManager(std::make_unique<MenuBarManager>(menuBarDependenciesOf(*state)));
        return state;
    }();
    AppSettings& settings = appState->settings();
    GeneralSettings& general = settings.general();
    AdvancedSettings& advanced = settings.advanced();
    HotkeysSettings& hotkeys = settings.hotkeys();
    RecordingProfileManager& profileManager = static_cast<RecordingProfileManager&>(appState->profileManager());

private:
    MenuBarManager::Dependencies menuBarDependenciesOf(AppState& state) {
        return state.menuBarManagerDependencies(platform, constants, "Vell");
    }
};

}  // namespace vell::test
