#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/VirtualTime.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Log/SystemLog.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/XPC/XPCSession.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/WindowServer/Bridging.h"
#include "Simulator/Service/LocalLink.h"
#include "Simulator/Service/Scenario.h"
#include "Simulator/Service/WorldService.h"
#include "Vell/App/AppState.h"
#include "Vell/App/ServiceConnections.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "bench/Items/CountingLink.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestDiagnosticEnvironment.h"
#include "tests/Vell/App/Support/ItemManagerAppState.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"
#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"
#include "tests/Vell/Settings/TestAppSettings.h"

#include <memory>
#include <stdexcept>
#include <string_view>

namespace vell::bench {

using namespace std::chrono_literals;

constexpr const char* kVellBundleIdentifier = "com.dravik.Vell";

// Vell's application state made as the in-process application tests make it, on the default scenario's Mac with
// Vell trusted for accessibility and screen capture, and set up. The item and capture services do not run here: their connections retry and time out
// as they would while the services are unreachable.
class SetUpVell {
public:
    SetUpVell() {
        // The system log would cost a journal write per line.
        setSystemLogSink([](const SystemLogRecord&) {});
        sim::loadScenario(world_, sim::parseScenario(sim::defaultScenarioText()));
        world_.setAccessibilityTrusted(kVellBundleIdentifier, true);
        for (const std::string_view key :
             {MenuBarItemSpacingManager::kSpacingKey, MenuBarItemSpacingManager::kSelectionPaddingKey}) {
            systemDefaults.set(key, PlistValue(MenuBarItemSpacingManager::kDefaultSpacing));
        }
        appState_ = makeAppState();
        setUp();
    }

    ~SetUpVell() {
        appState_.reset();
        time.advance(3 * XPCSession::kDefaultRequestTimeout + 2 * Pellis::Connection::kLoggingSyncRetryDelay);
    }

    VirtualTime time;
    RunLoop loop;

    sim::World& world() { return world_; }
    AppState& appState() { return *appState_; }
    // The calls to the simulated Mac since the last time they were taken.
    std::int64_t takeCalls() { return calls_.takeCount(); }
    std::map<std::string, std::int64_t, std::less<>> takeCallsByMethod() { return calls_.takeCountsByMethod(); }

private:
    // The main loop before anything that runs on it is made.
    const bool loopIsMain = (loop.makeMain(), true);

    std::shared_ptr<AppState> makeAppState() {
        auto settings = test::makeAppSettings(platform, notifications, defaults, systemDefaults, itemService);
        auto spacing = std::make_unique<MenuBarItemSpacingManager>(
            test::spacingManagerDependencies(systemDefaults, platform.workspace(), reader));
        auto itemManager = std::make_unique<MenuBarItemManager>(test::itemManagerDependencies(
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
                    return std::make_unique<MenuBarItemImageCache>(dependencies, &screenCapture);
                },
            .spacerManager = nullptr,
            .defaults = &defaults,
            .logger = logger,
            .services = std::move(services),
            .windowServer = &platform.windowServer(),
            .screens = &platform.screens(),
            .screenCapture = &screenCapture,
        });
        test::installMenuBarManager(state, platform, constants);
        return state;
    }

    // The item service's start answers from another thread, so the set-up is awaited in real time before virtual
    // time moves past its closing switch of the activation policy.
    void setUp() {
        const TaskHandle<void> setup = startTask(loop, appState_->performSetup());
        if (!test::runUntil(loop, [this] { return appState_->itemManager().started() != nullptr; })) {
            throw std::runtime_error("the set-up did not reach the item manager");
        }
        time.advance(1s);
        if (!setup.isFinished()) throw std::runtime_error("the set-up did not finish");
    }

    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    QApplication& application = test::offscreenApplication();
    sim::World world_{loop};
    sim::WorldService service{world_};
    sim::LocalLink local{service, loop,
                         sim::ProcessIdentity::current(kVellBundleIdentifier, "Vell", ActivationPolicy::accessory)};
    std::unique_ptr<CountingLink> countingLink = std::make_unique<CountingLink>(local);
    CountingLink& calls_ = *countingLink;
    SimulatedPlatform platform{std::move(countingLink)};
    PlatformBinding binding{platform};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    const Constants constants{Bundle::main()};
    Bridging bridging{platform.windowServer()};
    WindowCapture windowCapture{platform.screenCapture()};
    ScreenCapture screenCapture{platform.screenCapture(), bridging, platform.workspace(), windowCapture};
    StringCatalog strings{Bundle::main()};
    const test::TemporaryFolder logFolder{"logs"};
    const test::TemporaryFolder profilesFolder{"Profiles"};
    std::shared_ptr<DiagnosticLogger> logger =
        DiagnosticLogger::create(test::testDiagnosticEnvironment("Vell", logFolder.path()));
    // Handed to the state once it is made; the reader asks their item service.
    std::unique_ptr<ServiceConnections> services = std::make_unique<ServiceConnections>(logger);
    Pellis::Connection& itemService = services->pellis;
    MenuBarItemReader reader = test::itemReaderOver(platform, itemService, defaults);
    std::shared_ptr<AppState> appState_;
};

}  // namespace vell::bench
