#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/PlatformBinding.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Platform/StatusBar/StatusItemDefaults.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/AppSettings.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/Input/RecordingHotkeyResponder.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"

#include <memory>

namespace vell::test {

// The control items on an in-process simulated Mac in virtual time, with the settings they read and what
// surrounds them in the application, assembled without it: a menu-bar manager holds them, their application
// actions are the assembly's stand-in, and the hotkeys answer to a responder that records the presses. setUp()
// runs the manager's set-up and lets the first updates land.
class ControlItemTest : public sim::test::SimulatedMacTest {
protected:
    // The per-display settings' tasks end on the loop once they are gone.
    ~ControlItemTest() override {
        assembly.reset();
        settle();
    }

    void setUp() {
        hotkeys.performSetup(responder);
        menuBarManager().start();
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

    MenuBarManager& menuBarManager() { return *assembly->menuBarManager(); }
    MenuBarItemManager& itemManager() { return assembly->itemManager(); }
    ControlItem& controlItem(MenuBarSectionName name) { return menuBarManager().section(name)->controlItem(); }
    StatusItem& statusItem(MenuBarSectionName name) { return controlItem(name).storage().statusItem(); }
    ControlItem::Dependencies dependencies() { return menuBarDependencies().controlItems; }
    // What a menu-bar manager of the test's own works with: the assembly's settings and managers.
    MenuBarManager::Dependencies menuBarDependencies() { return assembly->menuBarManagerDependencies(constants); }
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
    std::unique_ptr<ItemManagerAssembly> assembly = [this] {
        auto made = std::make_unique<ItemManagerAssembly>(ItemManagerAssembly::Parts{
            .platform = platform,
            .reader = reader,
            .notifications = notifications,
            .defaults = defaults,
            .systemDefaults = systemDefaults,
            .profileManager = std::make_unique<ProfileManager>(profilesFolder.path()),
            .screenCapture = &screenCapture,
        });
        made->installMenuBarManager(constants);
        return made;
    }();
    const std::shared_ptr<RecordingHotkeyResponder> responder = std::make_shared<RecordingHotkeyResponder>();
    AppSettings& settings = assembly->settings();
    GeneralSettings& general = settings.general();
    AdvancedSettings& advanced = settings.advanced();
    HotkeysSettings& hotkeys = settings.hotkeys();
    ProfileManager& profileManager = assembly->profileManager();
};

}  // namespace vell::test
