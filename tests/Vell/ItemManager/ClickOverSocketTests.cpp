/*
 * Clicks an item through the item manager while the simulated window server runs in a process of
 * its own. The fixture reaches that process in two ways: command-line runs set up the application
 * and its item and read the layout back, while the platform link carries the item manager's calls
 * and the fixture's own window queries. Replies take real time but the click's timers are virtual,
 * so click() gives each a small turn until the click ends. The test goes through both delivery
 * paths and checks the result in the simulator's own window list and layout.
 */
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Reaction = ClickReactionVerifier::Reaction;

// Clicks of the item manager in this process on an item of an application that a real `vell-sim serve` runs,
// started from the command line.
class ClickOverSocketTest : public VirtualTimeFixture {
protected:
    // The members are already built when this body runs, so the simulator is up and connected. The
    // item's window number is known only from what add-item prints, so window stays 0 until the
    // output is parsed.
    ClickOverSocketTest() {
        simulator.run({"launch", "com.example.widget"});
        const auto added =
            simulator.run({"add-item", "com.example.widget", "widget.status", "--length", "30", "--position", "1"});
        window = static_cast<WindowID>(std::stoul(added.out));
        manager.useCollaborators(managers->sharedCollaborators());
    }
    ~ClickOverSocketTest() override {
        time.advance(1s);
        // The predicate never holds, so the loop runs for the full 50 ms of real time.
        runUntil(loop, [] { return false; }, 50ms);  // the permit given back in a task of its own
    }

    MenuBarItem item() const {
        const auto frame = platform.link().call("windowServer.screenRectForWindow", {{"window", window}}).result;
        MenuBarItem result = itemOfWindow(window, makeRect(frame[0], frame[1], frame[2], frame[3]));
        result.ownerPID = platform.link().call("windowServer.windowDescriptions", {{"windows", json::array({window})}})
                              .result.at(0)
                              .at("kCGWindowOwnerPID")
                              .get<ProcessID>();
        return result;
    }
    // The windows at the pop-up menu level, as the window list shows them.
    long openMenus() const {
        const auto list = platform.link().call("windowServer.onScreenWindowList").result;
        const auto descriptions = platform.link().call("windowServer.windowDescriptions", {{"windows", list}}).result;
        return std::count_if(descriptions.begin(), descriptions.end(),
                             [](const json& description) { return description.at("kCGWindowLayer") == 101; });
    }
    // Lets the other process answer in real time while the click's own timers run in virtual time.
    Reaction click(std::uint32_t button) {
        auto handle = startTask(loop, manager.click(item(), button, true, 3));
        // At most 400 rounds of 5 ms, so 2 s of virtual time. Waiting on the loop comes first in
        // each round: if virtual time ran ahead of the replies, the click's time-outs could expire
        // before the simulator had answered.
        for (int step = 0; step < 400 && !handle.isFinished(); ++step) {
            runUntil(loop, [&] { return handle.isFinished(); }, 5ms);
            time.advance(5ms);
        }
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }

    // Declared first, so it runs before the platform connects to it and is destroyed after the
    // members that use the connection.
    sim::test::SimulatorProcess simulator;
    SimulatedPlatform platform{simulator.connectAsVell(&loop)};
    PlatformBinding binding{platform};
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = itemReaderOver(platform, itemService, defaults);
    std::unique_ptr<ItemManagerAssembly> managers = std::make_unique<ItemManagerAssembly>(
        ItemManagerAssembly::Parts{platform, reader, notifications, defaults, systemDefaults});
    MenuBarItemManager& manager = managers->itemManager();
    WindowID window = 0;
};

TEST_F(ClickOverSocketTest, AClickEitherWayOpensTheItemsMenuAndLeavesTheLayoutAsItWas) {
    const std::string layout = simulator.run({"layout"}).out;
    for (const bool throughAccessibility : {true, false}) {
        managers->settings().advanced().useAXClickDelivery.set(throughAccessibility);
        const Reaction opened = click(0);
        EXPECT_EQ(opened.kind, Reaction::Kind::newWindow) << throughAccessibility;
        EXPECT_EQ(openMenus(), 1) << "the menu is in the window list";
        EXPECT_EQ(simulator.run({"layout"}).out, layout) << "no item moved";
        click(1);  // a press on the item closes its menu
        EXPECT_EQ(openMenus(), 0);
    }
    EXPECT_EQ(managers->hidEventManager().disableCount(), 0);
}

}  // namespace
}  // namespace vell::test
