// One click of the person on Vell's icon, on the default scenario's simulated Mac in this process and in virtual
// time: the calls to the simulated Mac from the press until the hidden section is shown or hidden, beside the one
// write such a toggle cannot do without (the hidden divider's length). The clicks alternate between showing and
// hiding, a second apart, so that none is taken for a double click; the calls of that second after the toggle
// (the item cache's refresh, the idle set-up's own timers) are not the click's and are left out.
#include "Platform/StatusBar/StatusItem.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarSection.h"
#include "bench/SetUpVell.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vell {
namespace {

using namespace std::chrono_literals;

// The toggle runs in a task after the press: virtual time moves in steps this small until it has.
constexpr Duration kStep = 5ms;
constexpr int kMostSteps = 200;

StatusItem& statusItemOf(MenuBarManager& bar, MenuBarSectionName name) {
    return bar.section(name)->controlItem().storage().statusItem();
}

// The calls since the last taken; each by its method on the error stream as well when VELL_BENCH_CALLS_BY_METHOD
// is set, under `what`.
std::int64_t takeCalls(bench::SetUpVell& vell, const char* what) {
    std::int64_t calls = 0;
    const bool told = std::getenv("VELL_BENCH_CALLS_BY_METHOD") != nullptr;
    if (told) std::fprintf(stderr, "%s:", what);
    for (const auto& [method, count] : vell.takeCallsByMethod()) {
        calls += count;
        if (told) std::fprintf(stderr, " %s %lld", method.c_str(), static_cast<long long>(count));
    }
    if (told) std::fprintf(stderr, "\n");
    return calls;
}

void BM_ClickOnVellsIcon(benchmark::State& state) {
    bench::SetUpVell vell;
    MenuBarManager& bar = *vell.appState().menuBarManager();
    const sim::Window* icon = vell.world().windows().find(statusItemOf(bar, MenuBarSectionName::visible).windowNumber());
    if (!icon) throw std::runtime_error("Vell's icon has no window");
    const Point location{icon->bounds.midX(), icon->bounds.midY()};
    StatusItem& divider = statusItemOf(bar, MenuBarSectionName::hidden);
    vell.time.advance(1s);

    std::int64_t showCalls = 0;
    std::int64_t hideCalls = 0;
    std::int64_t minimumCalls = 0;
    for (auto _ : state) {
        const bool wasHidden = bar.isHidden(MenuBarSectionName::hidden);
        vell.takeCalls();
        vell.world().click(location, MouseButton::left, 1, {});
        for (int step = 0; bar.isHidden(MenuBarSectionName::hidden) == wasHidden; ++step) {
            if (step == kMostSteps) throw std::runtime_error("the click did not toggle the hidden section");
            vell.time.advance(kStep);
        }
        (wasHidden ? showCalls : hideCalls) += takeCalls(vell, wasHidden ? "show" : "hide");

        const double length = divider.length();
        vell.takeCalls();
        divider.setLength(length);
        minimumCalls += vell.takeCalls();
        vell.time.advance(1s);
    }
    const auto pairs = static_cast<double>(state.iterations()) / 2;
    state.counters["calls/show"] = static_cast<double>(showCalls) / pairs;
    state.counters["calls/hide"] = static_cast<double>(hideCalls) / pairs;
    state.counters["minimum"] = static_cast<double>(minimumCalls) / static_cast<double>(state.iterations());
}
// An even number of clicks, as many shows as hides.
BENCHMARK(BM_ClickOnVellsIcon)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vell
