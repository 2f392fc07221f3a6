#pragma once

#include "Vell/App/AppState.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Vell/ItemManager/ControlItemTestBase.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"
#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"
#include "tests/Vell/Settings/TestAppSettings.h"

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
class ControlItemAppTest : public ControlItemTestBase {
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

    MenuBarManager& menuBarManager() override { return *appState->menuBarManager(); }
    MenuBarItemManager& itemManager() { return appState->itemManager(); }
    // What a menu-bar manager of the test's own works with: the application state's settings and managers.
    MenuBarManager::Dependencies menuBarDependencies() override { return menuBarDependenciesOf(*appState); }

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
