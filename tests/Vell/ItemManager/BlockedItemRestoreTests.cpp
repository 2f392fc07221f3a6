/*
 * Restores items blocked at x = -1 and checks where they end up, what is logged and what the
 * result says. The result counts the blocked items that were not brought back, so a run that finds
 * nothing blocked gives 0 as well. A test blocks items, may change how their owner reacts, and
 * then calls `restore`, which drives the task to its end on the test's clock.
 */
#include "tests/Vell/ItemManager/ThreeItemsOnBarFixture.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The test leaves some of the items blocked at x = -1 before the application quits.
class BlockedItemRestoreTest : public ThreeItemsOnBarTest {
protected:
    // The task waits on time and on the item service, so the clock has to be moved on until the
    // handle reports the end, with 60 s as the bound. Settling comes before the result is read, so
    // the checks that follow see the bar at rest.
    int restore(std::optional<Duration> allowance = std::nullopt) {
        auto handle = startTask(loop, manager.restoreBlockedItems(allowance));
        advanceAwaitingItemService(time, loop, reader.itemService(), 60s, [&] { return handle.isFinished(); });
        settle();
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }
    bool isBlocked(const std::string& name) const { return frameOf(items.at(name)).minX() == -1; }
};

TEST_F(BlockedItemRestoreTest, BlockedItemsComeBackRightOfTheHiddenDivider) {
    block(items.at("a"));
    block(items.at("c"));

    EXPECT_EQ(restore(), 0);

    EXPECT_FALSE(isBlocked("a"));
    EXPECT_FALSE(isBlocked("c"));
    const auto bar = order();
    const auto hidden = std::ranges::find(bar, "Vell.ControlItem.Hidden");
    ASSERT_NE(hidden, bar.end());
    // Which of the two is restored last is left open, so either may stand next to the divider.
    EXPECT_TRUE(*(hidden + 1) == "a" || *(hidden + 1) == "c");
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("INFO Checking for blocked items (x=-1) to restore before app termination"));
    EXPECT_THAT(lines, Contains("ERROR Found 2 blocked items at x=-1, attempting to restore"));
    EXPECT_THAT(lines, Contains("INFO Restore completed: 2/2 blocked items restored"));
    expectNothingHeld();
}

TEST_F(BlockedItemRestoreTest, WithNothingBlockedNothingMoves) {
    const auto before = order();
    EXPECT_EQ(restore(), 0);
    EXPECT_EQ(order(), before);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG No blocked items found - skipping restoration"));
    expectNothingHeld();
}

TEST_F(BlockedItemRestoreTest, AFailedMoveIsCountedAndTheOthersGoOn) {
    block(items.at("a"));
    block(items.at("b"));
    // Both moves fail; the error line for the second item shows that the first failure didn't end
    // the run.
    world.setOwnerBehaviour(owner, sim::OwnerBehaviour::ignoresPress);

    EXPECT_EQ(restore(), 2);

    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(HasSubstr("ERROR Failed to restore blocked item <com.example.app:a")));
    EXPECT_THAT(lines, Contains(HasSubstr("ERROR Failed to restore blocked item <com.example.app:b")));
    EXPECT_THAT(lines, Contains("INFO Restore completed: 0/2 blocked items restored"));
    expectNothingHeld();
}

TEST_F(BlockedItemRestoreTest, WithoutTheApplicationStateNothingIsRestored) {
    block(items.at("a"));
    manager.useCollaborators(nullptr);
    // The result is 0 here too, although the item stays blocked. Only the log line and the frame
    // tell this from a successful restore.
    EXPECT_EQ(restore(), 0);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("ERROR Cannot restore items: missing appState"));
    EXPECT_TRUE(isBlocked("a"));
}

// A quit waits only so long: no move starts once the allowance is spent, a move running out of it ends with its
// press released and the pointer shown, and what was not restored is counted.
TEST_F(BlockedItemRestoreTest, AQuitsAllowanceIsKept) {
    block(items.at("a"));
    block(items.at("b"));
    EXPECT_EQ(restore(Duration::zero()), 2);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("INFO Restore completed: 0/2 blocked items restored"));
    EXPECT_TRUE(isBlocked("a"));
    EXPECT_TRUE(isBlocked("b"));
    expectNothingHeld();

    // Both items are still blocked from the first half. The owner's 400 ms exceed the 300 ms
    // allowed, so not even one move can finish, and the bound of 600 ms leaves 300 ms for ending
    // it.
    world.setOwnerBehaviour(owner, sim::OwnerBehaviour::slow, 400ms);
    const ContinuousInstant start = ContinuousClock::now();
    EXPECT_EQ(restore(300ms), 2);
    EXPECT_LE(ContinuousClock::now() - start, 600ms) << "the quit waited far beyond its allowance";
    EXPECT_THAT(logLines.sinceLastLook(), Contains("INFO Restore completed: 0/2 blocked items restored"));
    expectNothingHeld();
}

}  // namespace
}  // namespace vell::test
