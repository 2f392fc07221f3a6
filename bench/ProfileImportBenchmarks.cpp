// What an import of many profiles costs the person: the whole import of a bundle of N profiles, each tied to a
// display and a Space, into an empty profiles folder, and the longest stretch the main loop could not run anything
// meanwhile (`longest_stall_ms`; the menu bar answers only between its jobs), beside the least any import must do:
// the same N profile files and one manifest written atomically (`BM_BareProfileWrites`).
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Defaults/AtomicFile.h"
#include "Vell/Profiles/ProfileManager.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

namespace vell {
namespace {

using Clock = std::chrono::steady_clock;

ProfileExportBundle bundleOf(int profiles) {
    ProfileExportBundle bundle;
    for (int index = 0; index < profiles; ++index) {
        ProfileExportEntry entry{.profile = {.id = UUID::random(), .name = "Profile " + std::to_string(index),
                                             .createdAt = WallClock::now(), .modifiedAt = WallClock::now()}};
        entry.associatedDisplayUUID = "DISPLAY-" + std::to_string(index % 4);
        entry.associatedSpaceKey = "space-" + std::to_string(index);
        bundle.entries.push_back(std::move(entry));
    }
    return bundle;
}

// Beats on the main loop every millisecond while it lives, keeping the longest gap between two.
class MainLoopHeartbeat {
public:
    explicit MainLoopHeartbeat(RunLoop& loop) : loop_(loop) { beat(); }
    ~MainLoopHeartbeat() { loop_.cancel(timer_); }
    double longestGapMilliseconds() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

private:
    void beat() {
        const Clock::time_point now = Clock::now();
        if (last_) longest_ = std::max(longest_, now - *last_);
        last_ = now;
        timer_ = loop_.postAfter(std::chrono::milliseconds(1), [this] { beat(); });
    }

    RunLoop& loop_;
    TimerId timer_ = 0;
    std::optional<Clock::time_point> last_;
    Clock::duration longest_{};
};

void BM_ImportProfiles(benchmark::State& state) {
    const test::TemporaryFolder folder{"ProfileImportBenchmark"};
    const test::FreshStandardDefaults defaults;
    RunLoop loop;
    loop.makeMain();
    const std::filesystem::path bundle = folder.path() / "bundle.json";
    std::ofstream(bundle) << ProfileEncoder().encodeExportBundle(bundleOf(static_cast<int>(state.range(0))));
    double longestStall = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ProfileManager manager(folder.path() / ("Profiles-" + std::to_string(++round)), &defaults.defaults());
        state.ResumeTiming();
        {
            const MainLoopHeartbeat heartbeat(loop);
            TaskHandle<std::size_t> import = startTask(loop, manager.importProfiles(bundle));
            while (!import.isFinished()) loop.runOnce(true);
            longestStall = std::max(longestStall, heartbeat.longestGapMilliseconds());
            benchmark::DoNotOptimize(import.result());
        }
        state.PauseTiming();
        std::filesystem::remove_all(manager.profilesDirectory());
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportProfiles)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareProfileWrites(benchmark::State& state) {
    const test::TemporaryFolder folder{"ProfileImportBenchmark"};
    const ProfileExportBundle bundle = bundleOf(static_cast<int>(state.range(0)));
    const ProfileEncoder encoder;
    std::vector<ProfileMetadata> manifest;
    for (const ProfileExportEntry& entry : bundle.entries) {
        manifest.push_back({.id = entry.profile.id, .name = entry.profile.name, .createdAt = entry.profile.createdAt,
                            .modifiedAt = entry.profile.modifiedAt});
    }
    int round = 0;
    for (auto _ : state) {
        const std::filesystem::path profiles = folder.path() / ("Profiles-" + std::to_string(++round));
        for (const ProfileExportEntry& entry : bundle.entries) {
            replaceFileAtomically(profiles / (entry.profile.id.string() + ".json"), encoder.encode(entry.profile));
        }
        replaceFileAtomically(profiles / "profiles.json", encoder.encodeManifest(manifest));
        state.PauseTiming();
        std::filesystem::remove_all(profiles);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareProfileWrites)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vell
