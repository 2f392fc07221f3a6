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
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"

#include <chrono>

namespace vell::test {

// What the control-item fixtures share, whichever makes their managers (the test assembly or the application
// state): the control items on an in-process simulated Mac in virtual time, the defaults and the bundle's
// constants, the screen capture the menu-bar colour samples through, and the item reader.
class ControlItemTestBase : public sim::test::SimulatedMacTest {
protected:
    // Lets queued updates land and the debounced geometry pass: the frame and screen, then the on-screen frame
    // made of them.
    void settleGeometry() {
        for (int stage = 0; stage < 2; ++stage) {
            time.advance(std::chrono::milliseconds(60));
            settle();
        }
    }

    virtual MenuBarManager& menuBarManager() = 0;
    // What a menu-bar manager of the test's own works with.
    virtual MenuBarManager::Dependencies menuBarDependencies() = 0;
    ControlItem& controlItem(MenuBarSectionName name) { return menuBarManager().section(name)->controlItem(); }
    StatusItem& statusItem(MenuBarSectionName name) { return controlItem(name).storage().statusItem(); }
    ControlItem::Dependencies dependencies() { return menuBarDependencies().controlItems; }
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
};

}  // namespace vell::test
