#pragma once

#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Platform.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppPermissions.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Vell/Settings/TestAppSettings.h"

#include <memory>

namespace vell::test {

// An application state on the test's platform with its settings and an item manager in the test's own defaults
// domains, reading through the test's `reader`, not yet set up.
// The item manager logs with `log`; a test gives its own in `itemManager`.
inline std::shared_ptr<AppState> makeItemManagerAppState(Platform& platform, MenuBarItemReader& reader,
                                                         NotificationCenter& notifications, UserDefaults& defaults,
                                                         UserDefaults& systemDefaults,
                                                         DiagLog log = DiagLog("MenuBarItemManager"),
                                                         std::unique_ptr<MenuBarItemManager> itemManager = nullptr) {
    if (!itemManager) itemManager = std::make_unique<MenuBarItemManager>(platform, reader, defaults, std::move(log));
    return std::make_shared<AppState>(AppState::Managers{
        .platform = platform,
        .settings = makeAppSettings(platform, notifications, defaults, systemDefaults, reader.itemService()),
        .permissions = nullptr,
        .spacingManager = std::make_unique<MenuBarItemSpacingManager>(
            spacingManagerDependencies(systemDefaults, platform.workspace(), reader)),
        .itemManager = std::move(itemManager),
        .profileManager = std::make_unique<ProfileManager>(),
        .imageCache = nullptr,
        .spacerManager = nullptr,
        .defaults = &defaults,
    });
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
