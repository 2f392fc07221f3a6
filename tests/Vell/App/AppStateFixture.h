#pragma once

#include "Platform/Concurrency/Sleep.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Workspace/Workspace.h"
#include "Platform/XPC/XPCSession.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Vell/App/AppState.h"
#include "Vell/App/ServiceConnections.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestDiagnosticEnvironment.h"
#include "tests/Vell/App/Support/ItemManagerAppState.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"
#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"
#include "tests/Vell/Settings/PermissionsFixture.h"
#include "tests/Vell/Settings/TestAppSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vell::test {

// An image cache whose save takes as long as the test says, in virtual time, and that runs the test's check when
// the set-up reaches it.
class TimedSaveImageCache final : public MenuBarItemImageCache {
public:
    using MenuBarItemImageCache::MenuBarItemImageCache;
    Duration saveDuration{};
    int saves = 0;
    std::function<void()> atSetup = [] {};
    void start() override {
        MenuBarItemImageCache::start();
        atSetup();
    }
    Task<void> saveToDisk() override {
        ++saves;
        co_await vell::sleep(saveDuration);
    }
};

// The whole application state on the in-process simulated Mac in virtual time, made as the application makes
// it but with its own settings domain, diagnostic logger and service connections, not yet set up. Nothing is
// granted at first. Records the window requests and dismissals, and the lines logged under "AppState".
class AppStateTest : public PermissionsTest {
protected:
    // The item service does not run here: its logging sync gives up after three requests, each failed by the
    // session's 60-s request time-out, 2 s apart; the test's connections must not end before it.
    ~AppStateTest() override {
        time.advance(std::chrono::seconds(5));
        appState.reset();
        settle();
        time.advance(3 * XPCSession::kDefaultRequestTimeout + 2 * Pellis::Connection::kLoggingSyncRetryDelay);
        settle();
    }

    // The activation policy the simulated Mac holds for Vell.
    ActivationPolicy policy() { return platform.workspace().activationPolicy(); }

    // The panels of the menu-bar manager are widgets.
    QApplication& application = offscreenApplication();
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    const Constants constants{Bundle::main()};
    const TemporaryFolder logFolder{"logs"};
    const TemporaryFolder profilesFolder{"Profiles"};
    std::shared_ptr<DiagnosticLogger> logger =
        DiagnosticLogger::create(testDiagnosticEnvironment("Vell", logFolder.path()));
    // Handed to the state once it is made; the reader asks their item service.
    std::unique_ptr<ServiceConnections> services = std::make_unique<ServiceConnections>(logger);
    Pellis::Connection& itemService = services->pellis;
    MenuBarItemReader reader = itemReaderOver(platform, itemService, defaults);
    CategoryLogLines lines{"AppState"};
    TimedSaveImageCache* imageCache = nullptr;
    std::shared_ptr<AppState> appState = [this] {
        // The system's item spacing is the one the displays ask for, so the set-up asks nobody to apply it.
        for (const std::string_view key :
             {MenuBarItemSpacingManager::kSpacingKey, MenuBarItemSpacingManager::kSelectionPaddingKey}) {
            systemDefaults.set(key, PlistValue(MenuBarItemSpacingManager::kDefaultSpacing));
        }
        auto settings = makeAppSettings(platform, notifications, defaults, systemDefaults, itemService);
        auto spacing = std::make_unique<MenuBarItemSpacingManager>(
            spacingManagerDependencies(systemDefaults, platform.workspace(), reader));
        auto itemManager = std::make_unique<MenuBarItemManager>(itemManagerDependencies(
            platform, reader, settings->advanced(), settings->general(), *spacing, defaults));
        auto state = std::make_shared<AppState>(AppState::Managers{
            .platform = platform,
            .settings = std::move(settings),
            .permissions = std::make_unique<AppPermissions>(screenCapture, platform.workspace(), strings),
            .spacingManager = std::move(spacing),
            .itemManager = std::move(itemManager),
            .profileManager = std::make_unique<ProfileManager>(profilesFolder.path()),
            .imageCache =
                [this](const MenuBarItemImageCache::Dependencies& dependencies) {
                    auto cache = std::make_unique<TimedSaveImageCache>(dependencies, &screenCapture);
                    imageCache = cache.get();
                    return cache;
                },
            .spacerManager = std::make_unique<MenuBarSpacerManager>(MenuBarSpacerManager::Dependencies{
                platform.statusBar(), platform.statusItemDefaults(), defaults}),
            .defaults = &defaults,
            .logger = logger,
            .services = std::move(services),
            .windowServer = &platform.windowServer(),
            .screens = &platform.screens(),
        });
        installMenuBarManager(state, platform, constants);
        return state;
    }();
    std::vector<ZelWindowIdentifier> requested;
    std::vector<ZelWindowIdentifier> dismissed;
    Subscription requests =
        appState->windowRequests().sink([this](ZelWindowIdentifier window) { requested.push_back(window); });
    Subscription dismissals =
        appState->windowDismissals().sink([this](ZelWindowIdentifier window) { dismissed.push_back(window); });
};

// The application state with accessibility granted, found by the permissions' polling, so that its set-up runs.
class SetUpAppStateTest : public AppStateTest {
protected:
    SetUpAppStateTest() {
        decide(true, false);
        time.advance(Permission::kPollInterval);
        settle();
    }

    // Starts a set-up as the application delegate does, and lets it run as far as it goes without time passing.
    TaskHandle<void> startSetup() {
        auto handle = startTask(loop, appState->performSetup());
        settle();
        return handle;
    }
    // Waits until the set-up sequence has run to its end. The service start answers from another thread, so the
    // set-up is awaited in real time before virtual time moves: otherwise a slow answer lets window activations
    // overtake it.
    void awaitSetupSequence() {
        ASSERT_TRUE(runUntil(loop, [this] { return appState->itemManager().started() != nullptr; }));
    }
    // Lets the set-ups run to their end.
    void finishSetups() {
        awaitSetupSequence();
        time.advance(std::chrono::seconds(1));
        settle();
    }
};

}  // namespace vell::test
