#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Vell/App/AppState.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Vell/ItemManager/CachePassSettling.h"
#include "tests/Vell/ItemManager/ItemManagerAppState.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include <gtest/gtest.h>

#include <sstream>

// A move transaction of the item manager in this process, whose dividers stand in the menu bar of a
// `vell-sim serve` of the test's own, on the items of an application started from the command line; the real
// Pellis, launched on demand from this test's bundle, names the items' owners.

namespace vell::test {
namespace {

using namespace std::chrono_literals;

class MoveOverSocketTest : public ServiceClientFixture {
protected:
    MoveOverSocketTest() : ServiceClientFixture("MenuBarItemManager") {
        home().setEnvironment("VELL_SIM_SOCKET", simulator.socket().string());
        platform.link().call("control.setAccessibilityTrusted",
                             {{"bundleIdentifier", "com.dravik.Vell.Pellis"}, {"trusted", true}});
        installDividers(appState, platform);
        manager.appState.set(appState.get());
        simulator.run({"launch", "com.example.widget"});
        left = addItem("widget.left", "2");
        right = addItem("widget.right", "1");
        time.runUntilIdle();
    }
    ~MoveOverSocketTest() override {
        advanceAwaitingItemService(time, loop, 1s);  // the gate and the permit given back in tasks of their own
    }

    WindowID addItem(const std::string& name, const std::string& position) {
        const auto added = simulator.run({"add-item", "com.example.widget", name, "--length", "30", "--position", position});
        return static_cast<WindowID>(std::stoul(added.out));
    }
    // The window numbers `vell-sim layout` lists, left to right.
    std::vector<WindowID> layoutWindows() {
        std::istringstream lines(simulator.run({"layout"}).out);
        std::vector<WindowID> windows;
        for (std::string line; std::getline(lines, line);) windows.push_back(static_cast<WindowID>(std::stoul(line)));
        return windows;
    }
    void move(MenuBarItem moving, MoveDestination destination) {
        const MoveOptions options{.maxMoveAttempts = 8, .hideCursorAcrossAttempts = true};
        auto handle = startTask(loop, manager.move(std::move(moving), std::move(destination), std::nullopt, true, options));
        advanceAwaitingItemService(time, loop, 30s, [&] { return handle.isFinished(); });
        ASSERT_TRUE(handle.isFinished());
        handle.result();
    }

    sim::test::SimulatorProcess simulator;
    SimulatedPlatform platform{simulator.connectAsVell(&loop)};
    PlatformBinding binding{platform};
    UserDefaults defaults{"com.dravik.Vell", PreferencesHost::current};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    std::shared_ptr<AppState> appState = makeItemManagerAppState(platform, notifications, defaults, systemDefaults);
    MenuBarItemManager& manager = appState->itemManager();
    WindowID left = 0;
    WindowID right = 0;
};

TEST_F(MoveOverSocketTest, AMoveRightOfATargetShowsInTheSimulatorsLayout) {
    const auto before = layoutWindows();
    const auto position = [](const std::vector<WindowID>& windows, WindowID window) {
        return std::find(windows.begin(), windows.end(), window) - windows.begin();
    };
    ASSERT_LT(position(before, left), position(before, right));

    move(liveItem(loop, "widget.left"), MoveDestination::rightOfItem(liveItem(loop, "widget.right")));

    const auto after = layoutWindows();
    EXPECT_EQ(position(after, left), position(after, right) + 1);
    EXPECT_EQ(appState->hidEventManager().disableCount(), 0);
}

}  // namespace
}  // namespace vell::test
