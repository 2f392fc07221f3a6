#pragma once

#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Vell/Input/RecordingHotkeyResponder.h"
#include "tests/Vell/ItemManager/ControlItemTestBase.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"

#include <memory>

namespace vell::test {

// The control items on an in-process simulated Mac in virtual time, with the settings they read and what
// surrounds them in the application, assembled without it: a menu-bar manager holds them, their application
// actions are the assembly's stand-in, and the hotkeys answer to a responder that records the presses. setUp()
// runs the manager's set-up and lets the first updates land.
class ControlItemTest : public ControlItemTestBase {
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

    MenuBarManager& menuBarManager() override { return *assembly->menuBarManager(); }
    MenuBarItemManager& itemManager() { return assembly->itemManager(); }
    // What a menu-bar manager of the test's own works with: the assembly's settings and managers.
    MenuBarManager::Dependencies menuBarDependencies() override {
        return assembly->menuBarManagerDependencies(constants);
    }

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
