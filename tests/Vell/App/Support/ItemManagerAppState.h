#pragma once

#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Platform.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppPermissions.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Vell/Settings/TestAppSettings.h"

#include <memory>

namespace vell::test {

// An application state on the test's platform with its settings and an item manager in the test's own defaults
// domains, reading through the test's `reader`, not yet set up.
// The item manager logs with `log`.
inline std::shared_ptr<AppState> makeItemManagerAppState(Platform& platform, MenuBarItemReader& reader,
                                                         NotificationCenter& notifications, UserDefaults& defaults,
                                                         UserDefaults& systemDefaults,
                                                         DiagLog log = DiagLog("MenuBarItemManager")) {
    auto settings = makeAppSettings(platform, notifications, defaults, systemDefaults, reader.itemService());
    auto spacing = std::make_unique<MenuBarItemSpacingManager>(
        spacingManagerDependencies(systemDefaults, platform.workspace(), reader));
    MenuBarItemManager::Dependencies dependencies = itemManagerDependencies(
        platform, reader, settings->advanced(), settings->general(), *spacing, defaults, std::move(log));
    auto itemManager = std::make_unique<MenuBarItemManager>(std::move(dependencies));
    return std::make_shared<AppState>(AppState::Managers{
        .platform = platform,
        .settings = std::move(settings),
        .permissions = nullptr,
        .spacingManager = std::move(spacing),
        .itemManager = std::move(itemManager),
        .profileManager = std::make_unique<ProfileManager>(),
        .imageCache = nullptr,
        .spacerManager = nullptr,
        .defaults = &defaults,
    });
}

// What the application's set-up hands its item manager, from `appState`, for a test that gives the manager its
// collaborators without starting it.
inline std::shared_ptr<const MenuBarItemManager::Collaborators> collaboratorsOf(AppState& appState) {
    return std::make_shared<const MenuBarItemManager::Collaborators>(appState.itemManagerCollaborators());
}

// Gives the application state its menu-bar manager, whose control items have no status items until set up.
inline MenuBarManager& installMenuBarManager(const std::shared_ptr<AppState>& appState, Platform& platform,
                                             const Constants& constants = Constants::main()) {
    appState->setMenuBarManager(
        std::make_unique<MenuBarManager>(appState->menuBarManagerDependencies(platform, constants, "Vell")));
    return *appState->menuBarManager();
}

// The sections and their dividers in the platform's menu bar, as the application's set-up makes them.
inline void installDividers(const std::shared_ptr<AppState>& appState, Platform& platform) {
    installMenuBarManager(appState, platform);
    appState->startMenuBarManager();
}

}  // namespace vell::test
