// The item service measured in this process on a simulated Mac: a sourcePIDs request answered from the cache,
// beside the window server's own reads of the same windows, and one full scan.
#include "Pellis/ExtrasMenuBarProbeStore.h"
#include "Pellis/Listener.h"
#include "Pellis/SourcePIDCache.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/VirtualTime.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Log/SystemLog.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"
#include "Shared/WindowServer/Bridging.h"
#include "Simulator/Service/LocalLink.h"
#include "Simulator/Service/Scenario.h"
#include "Simulator/Service/WorldService.h"
#include "tests/Support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace vell {
namespace {

constexpr const char* kServiceBundleIdentifier = "com.dravik.Vell.Pellis";

using Populate = std::function<void(sim::World&)>;

// `count` applications with one item each on a MacBook's display.
Populate itemsOfApplications(std::int64_t count) {
    return [count](sim::World& world) {
        sim::DisplayDescription display;
        display.size = {1512, 982};
        world.attachDisplay(display);
        sim::StatusItemDescription item;
        item.autosaveName = "status";
        item.length = 30;
        for (std::int64_t index = 0; index < count; ++index) {
            sim::ApplicationDescription application;
            application.bundleIdentifier = "com.example.app" + std::to_string(index);
            application.name = "App" + std::to_string(index);
            application.activationPolicy = ActivationPolicy::accessory;
            world.createStatusItem(world.launch(application), item);
        }
    };
}

void defaultScenario(sim::World& world) { sim::loadScenario(world, sim::parseScenario(sim::defaultScenarioText())); }

// The item service on a simulated Mac in this process, in frozen virtual time so that nothing the cache
// remembers expires while it is measured. One request has run: every item window is in the cache and every
// extras bar is known.
class SimulatedPellis {
public:
    explicit SimulatedPellis(const Populate& populate) {
        loop.makeMain();
        // The system log would cost a journal write per line.
        setSystemLogSink([](const SystemLogRecord&) {});
        populate(world);
        world.setAccessibilityTrusted(kServiceBundleIdentifier, true);
        cache->startObservers();
        time.runUntilIdle();
        windows = WindowInfo::createWindows(bridging, bridging.getMenuBarWindowList(MenuBarWindowListOption::itemsOnly));
        cache->pids(windows);
    }

    test::TemporaryHome home{"pellis-bench"};
    VirtualTime time;
    RunLoop loop;
    sim::World world{loop};
    sim::WorldService service{world};
    SimulatedPlatform platform{std::make_unique<sim::LocalLink>(
        service, loop, sim::ProcessIdentity::current(kServiceBundleIdentifier, "Pellis", ActivationPolicy::prohibited))};
    PlatformBinding binding{platform};
    std::shared_ptr<DiagnosticLogger> logger = DiagnosticLogger::create(DiagnosticEnvironment::current());
    Bridging bridging{platform.windowServer(), DiagLog("Bridging", logger)};
    UserDefaults defaults{kServiceBundleIdentifier};
    Pellis::ExtrasMenuBarProbeStore probeStore{defaults, DiagLog("ExtrasMenuBarProbeStore", logger)};
    std::unique_ptr<Pellis::SourcePIDCache> cache = Pellis::SourcePIDCache::create(
        {bridging, platform.workspace(), probeStore, loop}, DiagLog("SourcePIDCache", logger));
    Pellis::Listener listener{*cache, logger};
    std::vector<WindowInfo> windows;
};

// A sourcePIDs request as the listener takes it and its reply as the client reads it, answered from the cache.
void BM_SourcePIDsFromCache(benchmark::State& state) {
    SimulatedPellis pellis(itemsOfApplications(state.range(0)));
    const auto request = Pellis::Request::sourcePIDs(pellis.windows).encoded();
    for (auto _ : state) {
        const auto reply = pellis.listener.handle(request);
        benchmark::DoNotOptimize(Pellis::Response::decode(*reply));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SourcePIDsFromCache)->Arg(25)->Arg(200);

// Beside it: reading the same windows' records from the window server, as the application does before it asks.
void BM_WindowServerReadsOfTheSameWindows(benchmark::State& state) {
    SimulatedPellis pellis(itemsOfApplications(state.range(0)));
    std::vector<WindowID> ids;
    for (const auto& window : pellis.windows) ids.push_back(window.windowID);
    for (auto _ : state) benchmark::DoNotOptimize(WindowInfo::createWindows(pellis.bridging, ids));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WindowServerReadsOfTheSameWindows)->Arg(25)->Arg(200);

// One scan of every item window of the default MacBook, every extras bar already known: a window the item list
// does not hold is scanned for on every request.
void BM_FullScanWithEveryBarKnown(benchmark::State& state) {
    SimulatedPellis pellis(defaultScenario);
    WindowInfo missing = pellis.windows.front();
    missing.windowID = 999'999;
    for (auto _ : state) benchmark::DoNotOptimize(pellis.cache->pid(missing));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pellis.windows.size()));
}
BENCHMARK(BM_FullScanWithEveryBarKnown);

}  // namespace
}  // namespace vell
