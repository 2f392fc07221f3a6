#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Simulated/Events/SimulatedEventSystem.h"
#include "Platform/Simulated/WindowServer/SimulatedWindowServer.h"
#include "Simulator/Link/SocketLink.h"
#include "tests/Platform/WindowServer/StatusItemWindows.h"
#include "tests/Simulator/LinkWait.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/ToolProcess.h"

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vell {
namespace {

// Vell in this process and vell-sim commands in others, all on one simulated Mac served by a real vell-sim.
class EventTapsOverSocketTest : public ::testing::Test {
protected:
    EventTapsOverSocketTest() { loop.makeMain(); }

    sim::test::SimulatorProcess simulator;
    RunLoop loop;
    std::unique_ptr<sim::SocketLink> link = simulator.connectAsVell(&loop);
    SimulatedEventSystem events{*link};
    SimulatedWindowServer windowServer{*link};

    // Item windows by title, with their x, as this process sees them.
    std::map<std::string, std::pair<WindowID, double>> items() {
        std::map<std::string, std::pair<WindowID, double>> result;
        for (const auto& description : test::statusItemWindowDescriptions(windowServer)) {
            result[description.at(kCGWindowName).get<std::string>()] = {description.at(kCGWindowNumber).get<WindowID>(),
                                                                          description.at(kCGWindowBounds).at("X").get<double>()};
        }
        return result;
    }

    // The person's drag, from another process. This process's tap answers from its loop, so the loop must run
    // while the drag goes on: a tap that has not answered within its time-out is switched off by the Mac.
    std::unique_ptr<test::ToolProcess> startDrag(WindowID window, double x) {
        return std::make_unique<test::ToolProcess>("vell-sim",
                                                   std::vector<std::string>{"drag", std::to_string(window), "--to", std::to_string(x)},
                                                   std::map<std::string, std::string>{{"VELL_SIM_SOCKET", simulator.socket().string()}});
    }
};

TEST_F(EventTapsOverSocketTest, ATapInOneProcessDecidesWhatAnotherProcessesDragDoes) {
    int tapped = 0;
    auto guard = events.createTap(EventTapLocation::sessionEventTap(), EventTapPlacement::headInsert,
                                  EventTapOptions::defaultTap, kAnyMouseEventMask, [&](const Event& event) -> std::optional<Event> {
                                      ++tapped;
                                      if (hasAll(event.flags(), EventFlags::command)) return std::nullopt;
                                      return event;
                                  });
    ASSERT_TRUE(guard);
    guard->setEnabled(true);
    const auto before = items();
    const auto [spotlight, spotlightX] = before.at("Spotlight");
    const double dropbox = before.at("Dropbox").second;

    auto dragging = startDrag(spotlight, dropbox - 1);
    ASSERT_TRUE(sim::test::runUntilOverLink(loop, *link, [&] { return tapped == 3; }))
        << "press, drag and release pass the tap";
    ASSERT_EQ(dragging->wait(), 0);
    EXPECT_EQ(items().at("Spotlight").second, spotlightX) << "the tap dropped the Command-press";

    guard->setEnabled(false);
    dragging = startDrag(spotlight, dropbox - 1);
    // The drag tool returns once the release has dropped the item.
    std::optional<int> dragStatus;
    ASSERT_TRUE(sim::test::runUntilOverLink(loop, *link, [&] { return (dragStatus = dragging->poll()).has_value(); }));
    EXPECT_EQ(dragStatus, 0);
    const auto dropped = items();
    const double x = dropped.at("Spotlight").second;
    EXPECT_GE(x, 0) << "still lifted";
    EXPECT_LT(x, dropped.at("Dropbox").second);
    EXPECT_EQ(tapped, 3);

    // A third process sees the same bar.
    const auto layout = simulator.run({"layout"});
    std::istringstream lines(layout.out);
    std::size_t seen = 0;
    const auto now = items();
    for (std::string line; std::getline(lines, line); ++seen) {
        std::istringstream fields(line);
        WindowID window = 0;
        double x = 0;
        fields >> window >> x;
        EXPECT_TRUE(std::any_of(now.begin(), now.end(), [&](const auto& entry) {
            return entry.second.first == window && entry.second.second == x;
        })) << line;
    }
    EXPECT_EQ(seen, now.size());
}

}  // namespace
}  // namespace vell
