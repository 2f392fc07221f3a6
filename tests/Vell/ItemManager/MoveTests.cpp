#include "Platform/Events/Cursor.h"
#include "Vell/ItemManager/EventError.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Four items of one application on the simulated bar, "a" to "d" from left to right, and the item manager that
// moves them.
class MoveTest : public ItemManagerAppTest {
protected:
    MoveTest() {
        for (const std::string name : {"d", "c", "b", "a"}) items[name] = addItem(owner, name);
        settle();
        logLines.sinceLastLook();
    }

    MenuBarItem item(const std::string& name) const {
        return itemWithTag({MenuBarItemTag::Namespace::string("com.example.app"), name, windowOf(items.at(name)).number, 0});
    }
    // The order of the four items; the fixture's own icon stays right of them.
    std::vector<std::string> order() const {
        std::vector<std::string> names = barOrder(builtIn);
        std::erase_if(names, [&](const std::string& name) { return !items.contains(name); });
        return names;
    }

    // Runs the move in virtual time, long enough for all its attempts; the error it threw, if any.
    std::optional<EventError::Kind> runMove(const std::string& name, MoveDestination destination,
                                            MoveOptions options = {}) {
        return runMove(item(name), std::move(destination), std::move(options));
    }
    std::optional<EventError::Kind> runMove(MenuBarItem moving, MoveDestination destination, MoveOptions options = {}) {
        auto handle = startTask(loop, manager.move(std::move(moving), std::move(destination), std::move(options)));
        time.advance(std::chrono::seconds(30));
        EXPECT_TRUE(handle.isFinished());
        try {
            handle.result();
        } catch (const EventError& error) {
            return error.kind();
        }
        return std::nullopt;
    }

    const sim::Pid owner = launch("com.example.app");
    std::map<std::string, sim::StatusItemID> items;
};

TEST_F(MoveTest, AMoveLandsTheItemBesideItsDestinationAndRecordsWhenItMoved) {
    struct Case {
        std::string moving;
        bool left;
        std::string target;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {"d", true, "b", {"a", "d", "b", "c"}},
        {"a", false, "c", {"d", "b", "c", "a"}},
        {"c", true, "d", {"c", "d", "b", "a"}},
    };
    for (const Case& c : cases) {
        manager.lastMoveOperationTimestamp.set(std::nullopt);
        const auto destination = c.left ? MoveDestination::leftOfItem(item(c.target))
                                        : MoveDestination::rightOfItem(item(c.target));
        EXPECT_EQ(runMove(c.moving, destination, {.maxMoveAttempts = 8}), std::nullopt) << c.moving;
        EXPECT_EQ(order(), c.order) << c.moving;
        EXPECT_TRUE(manager.lastMoveOperationTimestamp.get()) << c.moving;
    }
}

TEST_F(MoveTest, AnItemAlreadyInPlaceIsNotDraggedAndItsRefusalIsForgotten) {
    manager.recordMacOSRefusal(item("a"));
    manager.recordMacOSRefusal(item("c"));
    EXPECT_EQ(runMove("a", MoveDestination::leftOfItem(item("b"))), std::nullopt);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(manager.lastMoveOperationTimestamp.get());
    EXPECT_EQ(manager.macOSRefusedMoves.get().size(), 1u);
    EXPECT_TRUE(manager.macOSRefusedMoves.get().contains(item("c").tag.tagIdentifier()));
}

TEST_F(MoveTest, TheBeginCheckIsAskedFirstAndTheProceedCheckBeforeEachAttempt) {
    std::vector<std::string> asked;
    const auto check = [&](std::string name, bool answer) -> std::function<bool()> {
        return [&asked, name, answer] {
            asked.push_back(name);
            return answer;
        };
    };
    EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(item("a")),
                      {.maxMoveAttempts = 8, .shouldProceed = check("proceed", true), .shouldBegin = check("begin", false)}),
              EventError::Kind::moveSuperseded);
    EXPECT_THAT(asked, ElementsAre("begin"));

    asked.clear();
    EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(item("a")),
                      {.maxMoveAttempts = 8, .shouldProceed = check("proceed", false), .shouldBegin = check("begin", true)}),
              EventError::Kind::moveSuperseded);
    EXPECT_THAT(asked, ElementsAre("begin", "proceed"));
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"})) << "no event was posted";
    EXPECT_FALSE(manager.lastMoveOperationTimestamp.get());
}

TEST_F(MoveTest, AnItemThatNeverLandsFailsAfterItsAttempts) {
    items["fixed"] = addItem(owner, "fixed", std::nullopt, 30, false);
    settle();
    int attempts = 0;
    EXPECT_EQ(runMove("fixed", MoveDestination::leftOfItem(item("a")),
                      {.maxMoveAttempts = 3, .shouldProceed = [&] { return ++attempts > 0; }}),
              EventError::Kind::dropReverted);
    EXPECT_EQ(attempts, 3);
}

TEST_F(MoveTest, AMoveOfAWindowThatIsGoneFailsWithoutLiftingAnything) {
    const MenuBarItem gone = item("b");
    world.removeStatusItem(items.at("b"));
    settle();
    EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(gone)), EventError::Kind::missingDestinationBounds);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "c", "d"}));

    EXPECT_EQ(runMove(gone, MoveDestination::leftOfItem(item("a"))), EventError::Kind::missingItemBounds);
}

TEST_F(MoveTest, ThePointerIsHiddenAcrossTheAttemptsAndPutBackAfterwards) {
    Cursor& cursor = platform.cursor();
    cursor.warp({700, 500});
    bool hiddenDuringMove = false;
    EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(item("a")),
                      {.hideCursorAcrossAttempts = true,
                       .shouldProceed = [&] { return hiddenDuringMove = !cursor.isVisible(); }}),
              std::nullopt);
    EXPECT_TRUE(hiddenDuringMove);
    EXPECT_TRUE(cursor.isVisible());
    EXPECT_EQ(cursor.location(), (Point{700, 500}));
}

TEST(AXIdentityCatalogTest, TheBestIdentityOverlapsMoreThanHalfOfTheSmallerFrameAndAloneTheMost) {
    using AXIdentityCatalog::AXItemIdentity;
    const auto identity = [](std::string name, Rect frame) { return AXItemIdentity{name, std::nullopt, std::nullopt, frame}; };
    const Rect frame = makeRect(100, 0, 40, 24);
    struct Case {
        std::string name;
        std::vector<AXItemIdentity> identities;
        std::optional<std::string> best;
    };
    const std::vector<Case> cases = {
        {"exact", {identity("a", frame)}, "a"},
        {"largest overlap wins", {identity("a", makeRect(110, 0, 40, 24)), identity("b", makeRect(104, 0, 40, 24))}, "b"},
        {"half is not enough", {identity("a", makeRect(120, 0, 40, 24))}, std::nullopt},
        {"just over half", {identity("a", makeRect(119, 0, 40, 24))}, "a"},
        {"a small frame inside counts by its own area", {identity("a", makeRect(110, 4, 10, 10))}, "a"},
        {"touching edges do not overlap", {identity("a", makeRect(140, 0, 40, 24))}, std::nullopt},
        {"an empty frame never qualifies", {identity("a", makeRect(100, 0, 0, 24))}, std::nullopt},
        {"a tie gives nothing", {identity("a", makeRect(104, 0, 40, 24)), identity("b", makeRect(96, 0, 40, 24))}, std::nullopt},
        {"a tie below the best does not matter",
         {identity("a", makeRect(110, 0, 40, 24)), identity("b", makeRect(90, 0, 40, 24)), identity("c", frame)}, "c"},
        {"none", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto best = AXIdentityCatalog::bestIdentity(frame, c.identities);
        EXPECT_EQ(best ? best->identifier : std::nullopt, c.best) << c.name;
    }
}

}  // namespace
}  // namespace vell::test
