/*
 * Runs trigger moves through to their end on a simulated bar that has dividers. Each step starts a
 * move as a task, advances virtual time until it finishes, and then compares the result, the
 * item's place among the dividers and the log. The bar is not reset between the steps of a test,
 * so every move starts where the one before left the item and the order of the steps matters.
 */
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using TriggerMoveResult = MenuBarItemManager::TriggerMoveResult;

// Must agree with the application launched and the item title added by the fixture; the lookup
// goes by this text.
const std::string kTriggerA = "com.example.app:a";

// Two items of one application in the visible section of the default MacBook's bar, "a" left of "b", with the
// hidden section shown, moved for triggers by the item manager.
class TriggerMoveTest : public DividersOnBarTest {
protected:
    TriggerMoveTest() {
        // The larger position stands further left, so 0.8 puts "a" to the left of "b" at 0.6.
        addItem(owner, "a", 0.8);
        addItem(owner, "b", 0.6);
        settle();
        // The hidden section shown, so that its items stand on the display.
        managers->menuBarManager()->section(MenuBarSectionName::hidden)->show(false);
        settle();
        answerEveryItem();
        // The Mac has been up a while: the person's last input lies before any move starts.
        time.advance(1s);
        logLines.sinceLastLook();
    }

    // By default a move does not wait for a pause in the person's input and may try eight times. A
    // test about waiting passes options of its own that leave the pause unset.
    TriggerMoveResult moveForTrigger(const std::string& identifier, MenuBarSectionName section,
                                     MoveOptions options = {.requiredInputPause = Duration::zero(), .maxMoveAttempts = 8}) {
        auto handle = startTask(loop, manager.moveItemForTrigger(identifier, section, std::move(options)));
        // The move waits on virtual time and on the item service, so the clock has to be driven
        // while it runs. The wait ends as soon as the task finishes, or after 30 virtual seconds.
        advanceAwaitingItemService(time, loop, reader.itemService(), 30s, [&] { return handle.isFinished(); });
        settle();
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }
    // A name that is not on the bar gives the number of names, one past the last index.
    // sectionOf() uses this to tell that a divider is absent.
    std::size_t indexOf(const std::string& name) const {
        const auto names = order();
        return static_cast<std::size_t>(std::ranges::find(names, name) - names.begin());
    }
    // The section the bar shows the item in, by its place beside the dividers.
    MenuBarSectionName sectionOf(const std::string& name) const {
        // Places run from left to right: always-hidden items, their divider, hidden items, the
        // hidden divider, visible items. With "a", AlwaysHidden, "b", Hidden, the indices 0 to 3
        // make "a" always-hidden (0 < 1) and "b" hidden (2 is between 1 and 3). If the
        // always-hidden divider is absent, whatever is left of the hidden one counts as hidden.
        // The item itself must be on the bar, since a missing name would come out as visible.
        if (indexOf(name) > indexOf("Vell.ControlItem.Hidden")) return MenuBarSectionName::visible;
        const std::size_t alwaysHidden = indexOf("Vell.ControlItem.AlwaysHidden");
        return alwaysHidden < order().size() && indexOf(name) < alwaysHidden ? MenuBarSectionName::alwaysHidden
                                                                            : MenuBarSectionName::hidden;
    }

    // Initialized before the constructor's body runs, which adds the items to this process.
    const sim::Pid owner = launch("com.example.app");
};

TEST_F(TriggerMoveTest, MovesIntoTheResolvedSectionOrSaysItIsAlreadyThere) {
    struct Case {
        std::string name;
        MenuBarSectionName requested;
        TriggerMoveResult result;
        MenuBarSectionName section;
        std::string line;
    };
    // One sequence, not separate cases: "a" goes from visible to hidden, stays there for two
    // requests and comes back. The third request names the always-hidden section, which is off, so
    // it resolves to the hidden one, where "a" already is; nothing moves.
    const std::vector<Case> cases = {
        {"into the hidden section", MenuBarSectionName::hidden, TriggerMoveResult::moved, MenuBarSectionName::hidden,
         "INFO moveItem(trigger): planning move tagIdentifier=com.example.app:a currentSection=visible section "
         "requestedSection=hidden section resolvedSection=hidden section destination=left of <"},
        {"already there", MenuBarSectionName::hidden, TriggerMoveResult::alreadyInSection, MenuBarSectionName::hidden,
         "INFO moveItem(trigger): already in hidden section, skipping <com.example.app:a"},
        {"always-hidden while that section is off is hidden", MenuBarSectionName::alwaysHidden,
         TriggerMoveResult::alreadyInSection, MenuBarSectionName::hidden,
         "INFO moveItem(trigger): already in hidden section, skipping"},
        {"back to the visible section", MenuBarSectionName::visible, TriggerMoveResult::moved,
         MenuBarSectionName::visible, "INFO moveItem(trigger): moved <com.example.app:a"},
    };
    for (const Case& test : cases) {
        const TriggerMoveResult result = moveForTrigger(kTriggerA, test.requested);
        const auto lines = logLines.sinceLastLook();
        EXPECT_EQ(result, test.result) << test.name << ::testing::PrintToString(lines);
        EXPECT_EQ(sectionOf("a"), test.section) << test.name;
        EXPECT_THAT(lines, Contains(HasSubstr(test.line))) << test.name;
    }
    EXPECT_EQ(moveForTrigger(MenuBarItemTag::visibleControlItem().tagIdentifier(), MenuBarSectionName::visible),
              TriggerMoveResult::alreadyInSection)
        << "an item that cannot be hidden may be asked for the visible section";
    // The clock is refused as an item that cannot be moved, which is unavailable rather than
    // failed because no move was tried.
    EXPECT_EQ(moveForTrigger(MenuBarItemTag::clock().tagIdentifier(), MenuBarSectionName::hidden),
              TriggerMoveResult::unavailable);
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr(" is not movable")));
}

// With the section on, the request is no longer turned into hidden: the move aims to the left of
// the always-hidden divider, and a second request finds "a" already there.
TEST_F(TriggerMoveTest, AlwaysHiddenGoesLeftOfItsDividerWhileThatSectionIsOn) {
    showEverySection();
    logLines.sinceLastLook();

    EXPECT_EQ(moveForTrigger(kTriggerA, MenuBarSectionName::alwaysHidden), TriggerMoveResult::moved);
    EXPECT_EQ(sectionOf("a"), MenuBarSectionName::alwaysHidden);
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("resolvedSection=always-hidden section destination=left of "
                                                             "<" + std::string(MenuBarItemTag::Namespace::ownApp().description()) +
                                                             ":Vell.ControlItem.AlwaysHidden")));
    EXPECT_EQ(moveForTrigger(kTriggerA, MenuBarSectionName::alwaysHidden), TriggerMoveResult::alreadyInSection);
}

TEST_F(TriggerMoveTest, AMoveThatGivesWayIsDeferredAndAnyOtherFailureFails) {
    world.holdButton(0);
    // Leaves requiredInputPause unset, so the held button keeps the move waiting until it gives
    // way. The next call passes a zero pause and moves "a" with the button still down.
    EXPECT_EQ(moveForTrigger(kTriggerA, MenuBarSectionName::hidden, {.maxMoveAttempts = 8}), TriggerMoveResult::deferred)
        << "without a zero input pause the move waits for the person's input";
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(HasSubstr("DEBUG moveItem(trigger): deferred stale or input-busy move for <com.example.app:a")));
    EXPECT_EQ(sectionOf("a"), MenuBarSectionName::visible);
    EXPECT_EQ(moveForTrigger(kTriggerA, MenuBarSectionName::hidden), TriggerMoveResult::moved)
        << "a zero input pause skips the wait";
    world.releaseButton(0);
    // Puts the release of the button a second back, so that it does not count as fresh input for
    // the moves that follow.
    time.advance(1s);

    // The check answers yes the first time and no from then on, so the move gets past its first
    // check and is called off at a later one. "a" must still be in the hidden section afterwards.
    int asked = 0;
    const MoveOptions supersededLater{.requiredInputPause = Duration::zero(),
                                      .maxMoveAttempts = 8,
                                      .shouldProceed = [&] { return ++asked == 1; }};
    EXPECT_EQ(moveForTrigger(kTriggerA, MenuBarSectionName::visible, supersededLater), TriggerMoveResult::deferred);
    EXPECT_EQ(sectionOf("a"), MenuBarSectionName::hidden);

    // Events cannot be created, and the fault is armed often enough to outlast the eight attempts.
    // The move neither gave way to input nor was called off, so the result is failed, with an
    // error in the log.
    world.faults().arm({.call = "events.createEvent", .kind = sim::FaultKind::errorCode, .times = 1000});
    EXPECT_EQ(moveForTrigger(kTriggerA, MenuBarSectionName::visible), TriggerMoveResult::failed);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(HasSubstr("ERROR moveItem(trigger): failed to move to visible section via right of <")));
    world.faults().clear();
}

}  // namespace
}  // namespace vell::test
