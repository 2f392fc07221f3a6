// One complete item-cache pass over a reading that has not changed since the last pass, on a bar of 25 and of 200
// items, beside the window-server reads and the item-service request such a pass cannot do without.
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/App/AppState.h"
#include "bench/Items/MenuBarScene.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/ItemManager/ItemManagerAppState.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace vell::bench {
namespace {

// Passes it may take before the reading settles: the first ones learn the items and the dividers.
constexpr int kSettlingPasses = 10;

// Vell's dividers in the scene's bar and an item manager owned by the application state, connected to it as the
// set-up connects it, with the application's settings in a home of the run's own.
class CachingVell {
public:
    CachingVell(MenuBarScene& scene, UserDefaults& defaults)
        : reader_(test::itemReaderOver(scene.platform(), itemService_, defaults)),
          appState_(test::makeItemManagerAppState(scene.platform(), reader_, notifications_, defaults,
                                                  systemDefaults_)),
          manager_(appState_->itemManager()) {
        test::installDividers(appState_, scene.platform());
        manager_.appState.set(appState_.get());
        settle();
    }
    ~CachingVell() {
        appState_.reset();
        RunLoop::main().runUntilIdle();
    }

    // One full pass that asks for the source processes, as the cache refresh starts it; whether it wrote the
    // item cache.
    bool pass() {
        const std::int64_t writesBefore = cacheWrites_;
        const std::int64_t cyclesBefore = manager_.completedCacheCycles.get();
        finishOnMain(manager_.cacheItemsRegardless(std::nullopt, {.resolveSourcePID = true}));
        if (manager_.completedCacheCycles.get() != cyclesBefore + 1) {
            throw std::runtime_error("the pass did not complete");
        }
        return cacheWrites_ != writesBefore;
    }

    std::size_t cachedItemCount() const { return manager_.itemCache.get().managedItems().size(); }

private:
    // Passes until one reads what the last one cached.
    void settle() {
        for (int attempt = 0; attempt < kSettlingPasses; ++attempt) {
            if (!pass()) return;
        }
        throw std::runtime_error("the reading did not settle");
    }

    QApplication& application_ = test::offscreenApplication();
    NotificationCenter notifications_{RunLoop::main()};
    UserDefaults systemDefaults_{std::string(kGlobalDomainName), PreferencesHost::current};
    Pellis::Connection itemService_{DiagnosticLogger::shared()};
    MenuBarItemReader reader_;
    std::shared_ptr<AppState> appState_;
    MenuBarItemManager& manager_;
    std::int64_t cacheWrites_ = 0;
    Subscription cacheObserver_ = manager_.itemCache.observe([this] { ++cacheWrites_; });
};

// Each iteration makes one pass and then the minimum reads alone, so a noisy machine slows both alike. The
// reported time is the pass's; the counters put its calls beside the minimum's and its time beside theirs.
void BM_UnchangedCachePass(benchmark::State& state) {
    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    MenuBarScene scene(static_cast<std::size_t>(state.range(0)));
    CachingVell vell(scene, defaults);
    scene.takeCalls();

    std::int64_t passCalls = 0;
    std::int64_t minimumCalls = 0;
    std::int64_t cacheWrites = 0;
    double passSeconds = 0;
    double minimumSeconds = 0;
    for (auto _ : state) {
        const auto passStart = Clock::now();
        cacheWrites += vell.pass() ? 1 : 0;
        const double pass = secondsSince(passStart);
        passCalls += scene.takeCalls();

        const auto minimumStart = Clock::now();
        scene.minimumReads();
        minimumSeconds += secondsSince(minimumStart);
        minimumCalls += scene.takeCalls();

        passSeconds += pass;
        state.SetIterationTime(pass);
    }
    const auto passes = static_cast<double>(state.iterations());
    state.counters["items"] = static_cast<double>(state.range(0));
    state.counters["cached"] = static_cast<double>(vell.cachedItemCount());
    state.counters["cache writes"] = static_cast<double>(cacheWrites);
    state.counters["calls/pass"] = static_cast<double>(passCalls) / passes;
    state.counters["minimum"] = static_cast<double>(minimumCalls) / passes;
    state.counters["calls/minimum"] = static_cast<double>(passCalls) / static_cast<double>(minimumCalls);
    state.counters["minimum us"] = minimumSeconds / passes * 1e6;
    state.counters["pass/minimum"] = passSeconds / minimumSeconds;
}
// The default scenario's bar, and a crowded one.
BENCHMARK(BM_UnchangedCachePass)->Arg(25)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vell::bench
