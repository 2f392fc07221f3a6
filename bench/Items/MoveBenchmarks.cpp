// One landed move of an item beside its neighbour, on the default scenario's bar, beside the reads, the
// item-service request and the two events such a move cannot do without.
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "bench/Items/CachingVell.h"
#include "tests/Support/StandardDefaults.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vell::bench {
namespace {

// An item of the scenario's bar as the item cache has it.
MenuBarItem cachedItem(const MenuBarItemManager& manager, const std::string& tagIdentifier) {
    const auto items = manager.itemCache.get().managedItems();
    const auto found = std::find_if(items.begin(), items.end(), [&](const MenuBarItem& item) {
        return item.tag.tagIdentifier() == tagIdentifier;
    });
    if (found == items.end()) throw std::runtime_error("no cached item " + tagIdentifier);
    return *found;
}

// Whether the calls are wanted by method as well ("VELL_BENCH_CALLS_BY_METHOD=1").
bool wantsCallsByMethod() {
    const char* wanted = std::getenv("VELL_BENCH_CALLS_BY_METHOD");
    return wanted && std::string_view(wanted) == "1";
}

// Adds a move's calls to the run's and to their total.
std::int64_t addCalls(const CountingLink::CountsByMethod& calls, CountingLink::CountsByMethod& byMethod) {
    std::int64_t total = 0;
    for (const auto& [method, count] : calls) {
        byMethod[method] += count;
        total += count;
    }
    return total;
}

// The calls per move by method, most first, on the error stream.
void printCallsByMethod(const CountingLink::CountsByMethod& byMethod, double moves) {
    std::vector<std::pair<std::string, std::int64_t>> sorted(byMethod.begin(), byMethod.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::cerr << "calls per move by method:\n";
    for (const auto& [method, count] : sorted) std::cerr << "  " << method << " " << static_cast<double>(count) / moves << "\n";
}

// Each iteration moves the item to the other side of its neighbour, as the person's move from the layout editor
// does, and then makes the minimum calls alone. The counters put the move's calls beside the minimum's.
void BM_LandedMove(benchmark::State& state) {
    test::FreshStandardDefaults standardDefaults;
    MenuBarScene scene(static_cast<std::size_t>(state.range(0)));
    CachingVell vell(scene, standardDefaults.defaults());
    MenuBarItemManager& manager = vell.manager();
    // Two neighbouring items of one application in the visible section.
    const MenuBarItem moving = cachedItem(manager, "com.bjango.istatmenus:Memory");
    const MenuBarItem neighbour = cachedItem(manager, "com.bjango.istatmenus:Network");
    const MoveOptions options{.maxMoveAttempts = 8, .hideCursorAcrossAttempts = true};
    scene.takeCalls();

    CountingLink::CountsByMethod byMethod;
    std::int64_t moveCalls = 0;
    std::int64_t minimumCalls = 0;
    bool left = moving.bounds.minX() > neighbour.bounds.minX();
    for (auto _ : state) {
        const auto start = Clock::now();
        const MoveDestination destination =
            left ? MoveDestination::leftOfItem(neighbour) : MoveDestination::rightOfItem(neighbour);
        finishOnMain(manager.move(moving, destination, std::nullopt, true, options));
        state.SetIterationTime(secondsSince(start));
        moveCalls += addCalls(scene.takeCallsByMethod(), byMethod);
        left = !left;

        scene.minimumMove(moving.windowID, neighbour.windowID);
        minimumCalls += scene.takeCalls();
    }
    // The last move must have landed the item on the side it was sent to.
    const auto windows = WindowInfo::createWindows(Bridging::bound(), std::vector{moving.windowID, neighbour.windowID});
    if (windows.size() != 2 || (windows[0].bounds.minX() < windows[1].bounds.minX()) == left) {
        throw std::runtime_error("the last move did not land");
    }
    const auto moves = static_cast<double>(state.iterations());
    if (wantsCallsByMethod()) printCallsByMethod(byMethod, moves);
    state.counters["items"] = static_cast<double>(state.range(0));
    state.counters["calls/move"] = static_cast<double>(moveCalls) / moves;
    state.counters["minimum"] = static_cast<double>(minimumCalls) / moves;
    state.counters["calls/minimum"] = static_cast<double>(moveCalls) / static_cast<double>(minimumCalls);
}
// The default scenario's bar. Every move waits out the settling of the bar in real time, so a few suffice.
BENCHMARK(BM_LandedMove)->Arg(25)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vell::bench
