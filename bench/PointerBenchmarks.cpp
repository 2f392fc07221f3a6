// One pointer move the HID event manager looks at, on the default scenario's simulated Mac in this process, with
// show on hover and the tooltips on: the throttle, the pointer's and the active menu bar's display, the hover
// decision with its empty-space test, and the tooltip's lookup of the item under the pointer. The pointer goes
// back and forth between the empty stretch of the menu bar and an item, a thirtieth of a second apart in virtual
// time, so that every move is looked at.
#include "Platform/Events/Event.h"
#include "Vell/Input/HIDEvents/HIDEventManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "bench/SetUpVell.h"

#include <benchmark/benchmark.h>

namespace vell {
namespace {

using namespace std::chrono_literals;

void BM_ProcessedMouseMove(benchmark::State& state) {
    bench::SetUpVell vell;
    AppSettings& settings = vell.appState().settings();
    settings.general().showOnHover.set(true);
    settings.advanced().showMenuBarTooltips.set(true);
    vell.time.advance(1s);
    HIDEventManager& hid = vell.appState().hidEventManager();
    const std::vector<HIDEventManager::WindowBounds> items = hid.windowBounds();
    if (items.empty()) {
        state.SkipWithError("no item windows on the bar");
        return;
    }
    const Point emptySpace{600, 10};
    const Point onItem{items.front().bounds.midX(), items.front().bounds.midY()};
    bool toItem = true;
    for (auto _ : state) {
        state.PauseTiming();
        vell.time.advance(34ms);
        const Point next = toItem ? onItem : emptySpace;
        vell.world().warpPointer(next);
        toItem = !toItem;
        state.ResumeTiming();
        hid.handleMouseMoved(Event(EventType::mouseMoved, next));
    }
}
BENCHMARK(BM_ProcessedMouseMove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vell
