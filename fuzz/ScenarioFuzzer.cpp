// A scenario file as `vell-sim serve --scenario` reads it: it loads, or fails with a ScenarioError naming the
// entry, and the world it builds lays out and draws its menu bars. Its defaults go to the fuzzer's own home.
#include "Simulator/Service/Scenario.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzMainLoop.h"

using namespace vell;
using namespace vell::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearPreferences();
    RunLoop& loop = fuzz::mainLoop();
    World world(loop);
    try {
        loadScenario(world, parseScenario(fuzz::textOf(data, size)));
    } catch (const ScenarioError&) {
        return 0;
    }
    for (const Display& display : world.displays()) {
        for (const StatusItem* item : world.itemsLeftToRight(display.id)) world.itemWindowImage(item->id);
    }
    loop.runUntilIdle();
    return 0;
}
