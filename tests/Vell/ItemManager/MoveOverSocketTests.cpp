#include "Platform/Events/Cursor.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Vell/ItemManager/CachePassSettling.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <variant>

// A move transaction, and single transport attempts, of the item manager in this process, whose dividers stand in
// the menu bar of a `vell-sim serve` of the test's own, on the items of an application started from the command
// line; the real Pellis, launched on demand from this test's bundle, names the items' owners.

namespace vell::test {
namespace {

using namespace std::chrono_literals;

class MoveOverSocketTest : public ServiceClientFixture {
protected:
    MoveOverSocketTest() : ServiceClientFixture("MenuBarItemManager") {
        home().setEnvironment("VELL_SIM_SOCKET", simulator.socket().string());
        platform.link().call("control.setAccessibilityTrusted",
                             {{"bundleIdentifier", "com.dravik.Vell.Pellis"}, {"trusted", true}});
        managers->installDividers();
        manager.useCollaborators(managers->sharedCollaborators());
        simulator.run({"launch", "com.example.widget"});
        left = addItem("widget.left", "2");
        right = addItem("widget.right", "1");
        time.runUntilIdle();
    }
    ~MoveOverSocketTest() override {
        // The gate and the permit are given back in tasks of their own.
        advanceAwaitingItemService(time, loop, itemService, 1s);
    }

    WindowID addItem(const std::string& name, const std::string& position, const std::string& length = "30") {
        const auto added = simulator.run({"add-item", "com.example.widget", name, "--length", length, "--position", position});
        return static_cast<WindowID>(std::stoul(added.out));
    }
    // The index of `window` in a left-to-right list of windows.
    static std::ptrdiff_t position(const std::vector<WindowID>& windows, WindowID window) {
        return std::find(windows.begin(), windows.end(), window) - windows.begin();
    }
    // The window numbers and x coordinates `vell-sim layout` lists, left to right.
    std::vector<std::pair<WindowID, double>> layout() {
        std::istringstream lines(simulator.run({"layout"}).out);
        std::vector<std::pair<WindowID, double>> items;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            WindowID window = 0;
            double x = 0;
            fields >> window >> x;
            items.emplace_back(window, x);
        }
        return items;
    }
    std::vector<WindowID> layoutWindows() {
        std::vector<WindowID> windows;
        for (const auto& [window, x] : layout()) windows.push_back(window);
        return windows;
    }
    std::vector<WindowID> windowsAtMinusOne() {
        std::vector<WindowID> windows;
        for (const auto& [window, x] : layout()) {
            if (x == -1) windows.push_back(window);
        }
        return windows;
    }
    // Moves virtual time on a millisecond at a time until `done` holds. Before each step it waits in real time for
    // the item service's answers and for what vell-sim pushed, the posted events coming back through the taps
    // among them: both arrive on threads of their own, which virtual time does not see.
    void advanceAwaitingReplies(Duration duration, const std::function<bool()>& done) {
        for (Duration elapsed{}; elapsed < duration && !done(); elapsed += 1ms) {
            advanceAwaitingItemService(time, loop, itemService, Duration::zero());
            platform.link().call("cursor.isVisible");  // a round trip: whatever the server pushed before it has arrived
            time.runUntilIdle();
            if (!done()) time.advance(1ms);
        }
    }
    void move(MenuBarItem moving, MoveDestination destination) {
        const MoveOptions options{.maxMoveAttempts = 8, .hideCursorAcrossAttempts = true};
        auto handle = startTask(loop, manager.move(std::move(moving), std::move(destination), std::nullopt, true, options));
        advanceAwaitingReplies(30s, [&] { return handle.isFinished(); });
        ASSERT_TRUE(handle.isFinished());
        handle.result();
    }

    sim::test::SimulatorProcess simulator;
    SimulatedPlatform platform{simulator.connectAsVell(&loop)};
    PlatformBinding binding{platform};
    UserDefaults defaults{"com.dravik.Vell", PreferencesHost::current};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = itemReaderOver(platform, itemService, defaults);
    std::unique_ptr<ItemManagerAssembly> managers = std::make_unique<ItemManagerAssembly>(
        ItemManagerAssembly::Parts{platform, reader, notifications, defaults, systemDefaults});
    MenuBarItemManager& manager = managers->itemManager();
    WindowID left = 0;
    WindowID right = 0;
};

TEST_F(MoveOverSocketTest, AMoveRightOfATargetShowsInTheSimulatorsLayout) {
    const auto before = layoutWindows();
    ASSERT_LT(position(before, left), position(before, right));

    move(liveItem(loop, reader, "widget.left"), MoveDestination::rightOfItem(liveItem(loop, reader, "widget.right")));

    const auto after = layoutWindows();
    EXPECT_EQ(position(after, left), position(after, right) + 1);
    EXPECT_EQ(managers->hidEventManager().disableCount(), 0);
}

// The person drops an item off the bar, where the system parks it at x = -1; the restore before quitting puts it
// back in the bar.
TEST_F(MoveOverSocketTest, TheRestoreBeforeQuittingBringsBackItemsLeftAtMinusOne) {
    simulator.run({"drag", std::to_string(left), "--to", "100000"});  // beyond the bar's right end
    ASSERT_EQ(windowsAtMinusOne(), std::vector<WindowID>{left});
    time.advance(1s);  // the person's last input lies before the restore

    auto handle = startTask(loop, manager.restoreBlockedItems());
    advanceAwaitingReplies(30s, [&] { return handle.isFinished(); });
    ASSERT_TRUE(handle.isFinished());

    EXPECT_EQ(handle.result(), 0);
    EXPECT_TRUE(windowsAtMinusOne().empty());
    EXPECT_EQ(managers->hidEventManager().disableCount(), 0);
}

// One transport attempt of each strategy that can run on the simulated MacBook, its endpoints named by their
// autosave names. A crossing of the notch cannot: the simulated Mac hides every item left of it.
struct StrategyCase {
    std::string name;
    std::string moving;
    MoveDestination::Side side;
    std::string target;
    bool anchorAtSource = false;
    bool faithfulDragMoves = false;
    // The strategy the attempt posts with, or the kind of error that refuses it before anything is posted.
    std::variant<MoveStrategy, EventError::Kind> outcome;
};

void PrintTo(const StrategyCase& strategyCase, std::ostream* out) { *out << strategyCase.name; }

// Besides the fixture's two items parked in the hidden section, three shown between the dividers: "shown.right"
// and "shown.left", and leftmost "shown.notch", wide enough that its left edge stands a point right of the
// notch, in the margin a move keeps from it.
class MoveStrategyOverSocketTest : public MoveOverSocketTest, public ::testing::WithParamInterface<StrategyCase> {
protected:
    MoveStrategyOverSocketTest() {
        addItem("shown.right", "0.25");
        const WindowID shownLeft = addItem("shown.left", "0.5");
        const double notchRightEdge = platform.screens().mainScreen()->auxiliaryTopRightArea->minX();
        const auto entries = layout();
        const auto shownLeftEntry = std::ranges::find(entries, shownLeft, &std::pair<WindowID, double>::first);
        EXPECT_NE(shownLeftEntry, entries.end());
        addItem("shown.notch", "0.75", std::to_string(shownLeftEntry->second - (notchRightEdge + 1)));
        time.runUntilIdle();
    }

    // One attempt, waited for in virtual time with the item service's answers, and the permit it gives back.
    std::variant<MoveTransportResult, EventError::Kind> attempt(const MenuBarItem& moving,
                                                                const MoveDestination& destination,
                                                                bool anchorAtSource) {
        auto handle = startTask(loop, manager.moves().postMoveEvents(moving, destination, platform.screens().mainScreen()->displayID,
                                                             MoveTransactionBudget::startingNow(), anchorAtSource));
        advanceAwaitingReplies(30s, [&] { return handle.isFinished(); });
        EXPECT_TRUE(handle.isFinished());
        advanceAwaitingItemService(time, loop, itemService, 1ms);  // the permit is given back in a task of its own
        try {
            return handle.result();
        } catch (const EventError& error) {
            return error.kind();
        }
    }
};

TEST_P(MoveStrategyOverSocketTest, AnAttemptPostsWithItsStrategyAndTheLayoutShowsWhereTheItemLanded) {
    const StrategyCase& c = GetParam();
    if (c.faithfulDragMoves) defaults.set("faithfulDragMoves", true);
    const MenuBarItem moving = liveItem(loop, reader, c.moving);
    const MenuBarItem target = liveItem(loop, reader, c.target);
    const MoveDestination destination =
        c.side == MoveDestination::Side::rightOfItem ? MoveDestination::rightOfItem(target) : MoveDestination::leftOfItem(target);
    const auto before = layoutWindows();
    const Point pointer = platform.cursor().location();

    const auto outcome = attempt(moving, destination, c.anchorAtSource);

    const auto after = layoutWindows();
    if (const auto* refusal = std::get_if<EventError::Kind>(&c.outcome)) {
        EXPECT_EQ(outcome, decltype(outcome)(*refusal));
        EXPECT_EQ(after, before) << "nothing was posted";
        EXPECT_EQ(platform.cursor().location(), pointer);
        EXPECT_FALSE(manager.moves().lastMoveOperationTimestamp().get());
    } else {
        ASSERT_TRUE(std::holds_alternative<MoveTransportResult>(outcome));
        const MoveTransportResult& result = std::get<MoveTransportResult>(outcome);
        EXPECT_EQ(result.strategy, std::get<MoveStrategy>(c.outcome));
        EXPECT_FALSE(result.leftAtStartingOrigin);
        const std::ptrdiff_t beside = c.side == MoveDestination::Side::rightOfItem ? 1 : -1;
        EXPECT_EQ(position(after, moving.windowID), position(after, target.windowID) + beside);
        EXPECT_TRUE(manager.moves().lastMoveOperationTimestamp().get());
    }
    EXPECT_TRUE(platform.cursor().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Strategies, MoveStrategyOverSocketTest,
    ::testing::Values(
        StrategyCase{"teleport", "shown.left", MoveDestination::Side::rightOfItem, "shown.right", false, false,
                     MoveStrategy::teleport},
        StrategyCase{"sourceAnchoredTeleport", "shown.left", MoveDestination::Side::rightOfItem, "shown.right", true,
                     false, MoveStrategy::sourceAnchoredTeleport},
        StrategyCase{"faithfulDrag", "shown.left", MoveDestination::Side::rightOfItem, "shown.right", false, true,
                     MoveStrategy::faithfulDrag},
        StrategyCase{"parkedTeleport", "widget.left", MoveDestination::Side::rightOfItem, "shown.right", false, false,
                     MoveStrategy::parkedTeleport},
        StrategyCase{"unsafePath", "shown.right", MoveDestination::Side::leftOfItem, "shown.notch", false, false,
                     EventError::Kind::unsafeMovePath}),
    [](const ::testing::TestParamInfo<StrategyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vell::test
