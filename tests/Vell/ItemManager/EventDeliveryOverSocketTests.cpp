/*
 * Exercises the item manager's event posting across a process boundary. The fixture starts a
 * simulator, launches an application in it and adds one menu bar item by command line, then
 * connects a platform object to the same simulator. The test aims a click cycle and a move cycle
 * at the item's centre, waits for each to finish, and checks the effect by asking the simulator
 * which windows are on screen. The item's frame is asked for anew at every use, so nothing here
 * relies on an earlier position.
 */
#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Vell/Input/EventTap.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The item manager in this process posting through the taps of a real `vell-sim serve`, where an application
// started from the command line shows one item.
class EventDeliveryOverSocketTest : public VirtualTimeFixture {
protected:
    // The commands print the new process and window numbers, and that output is the only source of
    // both. A command that prints no number makes the conversion throw, so the test ends here and
    // does not aim at window 0.
    EventDeliveryOverSocketTest() {
        const auto launched = simulator.run({"launch", "com.example.widget"});
        app = std::stoi(launched.out);
        const auto added =
            simulator.run({"add-item", "com.example.widget", "widget.status", "--length", "30", "--position", "1"});
        window = static_cast<WindowID>(std::stoul(added.out));
    }

    MenuBarItem item() const {
        const auto frame = platform.link().call("windowServer.screenRectForWindow", {{"window", window}}).result;
        MenuBarItem result = itemOfWindow(window, makeRect(frame[0], frame[1], frame[2], frame[3]));
        result.ownerPID = app;
        return result;
    }

    Event aimedAtItem(EventType type) const {
        const Rect frame = item().bounds;
        Event event = Event::mouse(type, {frame.midX(), frame.midY()}, MouseButton::left);
        // All three window fields name the item's window, so the event's target does not rest on
        // its coordinates alone.
        for (const EventField field : {EventField::windowServerWindowNumber, EventField::windowUnderMousePointer,
                                       EventField::windowUnderMousePointerThatCanHandleThisEvent}) {
            event.setIntegerField(field, window);
        }
        // The event carries its own identity as user data, which is one way to recognise it when
        // it comes back through a tap.
        event.setIntegerField(EventField::eventSourceUserData, static_cast<std::int64_t>(event.identity()));
        return event;
    }

    long openMenus() const {
        const auto list = platform.link().call("windowServer.onScreenWindowList").result;
        const auto descriptions = platform.link().call("windowServer.windowDescriptions", {{"windows", list}}).result;
        // Layer 101 is the level macOS gives pop-up menus, so one open menu counts as 1.
        return std::count_if(descriptions.begin(), descriptions.end(),
                             [](const json& description) { return description.at("kCGWindowLayer") == 101; });
    }

    // Members are built in this order and destroyed in reverse: the platform needs the running
    // simulator, and the manager needs the settings, reader and defaults before it. Moving one up
    // would hand out an object not yet built.
    sim::test::SimulatorProcess simulator;
    SimulatedPlatform platform{simulator.connectAsVell(&loop)};
    PlatformBinding binding{platform};
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = itemReaderOver(platform, itemService, defaults);
    ItemManagerSettings managerSettings{loop, platform, reader, defaults};
    MenuBarItemManager manager{managerSettings.dependencies()};
    ProcessID app = 0;
    WindowID window = 0;
};

TEST_F(EventDeliveryOverSocketTest, AClickCycleAndAMoveCycleEachComeBackThroughTheOtherProcesssTaps) {
    EXPECT_NO_THROW(finish(loop, manager.moves().postEvent(aimedAtItem(EventType::leftMouseDown), item(),
                                                   EventContinuationKind::click, 5s, 1)));
    // The menu opens in the other process, so the loop has to run until its window shows up in the
    // list.
    EXPECT_TRUE(runUntil(loop, [&] { return openMenus() == 1; })) << "the press reached the item and opened its menu";

    EXPECT_NO_THROW(finish(loop, manager.moves().postEvent(aimedAtItem(EventType::leftMouseDragged), item(),
                                                   EventContinuationKind::move, 5s, 2)));
    EXPECT_EQ(EventTap::liveTapCount(), 0u);
}

}  // namespace
}  // namespace vell::test
