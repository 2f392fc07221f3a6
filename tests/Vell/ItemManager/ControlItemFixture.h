#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Platform/StatusBar/StatusItemDefaults.h"
#include "Vell/App/AppState.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Settings/HotkeysSettings.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/StandardDefaults.h"

#include <memory>

namespace vell::test {

// The control items on an in-process simulated Mac in virtual time, with the settings they read and an
// application state whose menu-bar manager holds them. setUp() runs the manager's set-up and lets the first
// updates land.
class ControlItemTest : public sim::test::SimulatedMacTest {
protected:
    void setUp() {
        hotkeys.performSetup(appState);
        appState->menuBarManager()->performSetup(appState);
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

    ControlItem& controlItem(MenuBarSectionName name) { return appState->menuBarManager()->section(name)->controlItem(); }
    StatusItem& statusItem(MenuBarSectionName name) { return controlItem(name).storage().statusItem(); }
    ControlItem::Dependencies dependencies() {
        return {platform.statusBar(), platform.statusItemDefaults(), platform.screens(), general, advanced};
    }

    UserDefaults& defaults = freshStandardDefaults();
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    GeneralSettings general{notifications, defaults};
    AdvancedSettings advanced{notifications, defaults};
    HotkeysSettings hotkeys{platform.hotKeys(), defaults};
    std::shared_ptr<AppState> appState = [this] {
        auto state = std::make_shared<AppState>(std::make_unique<MenuBarItemSpacingManager>(systemDefaults),
                                                std::make_unique<MenuBarItemManager>(),
                                                std::make_unique<ProfileManager>());
        state->setMenuBarManager(std::make_unique<MenuBarManager>(dependencies(), hotkeys));
        return state;
    }();
};

}  // namespace vell::test
