/*
 * Checks how items under trigger control are matched, shielded and moved, from the bare rule up to
 * the manager. Two tests call the matching functions directly, others drive a
 * TriggerControlledItems built over a saved order of the test's own, and the rest go through the
 * manager, which runs the delayed pass and the trigger moves. Time is virtual, so a pass starts
 * only when a test advances the clock. The log is the main witness: each look at it takes the
 * lines away, so tests empty it just before the step they check.
 */
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/TriggerMatching.h"
#include "Vell/ItemManager/TriggerControlledItems.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TriggerSet = std::set<std::string>;
using TriggerBases = std::unordered_set<std::string>;
using TriggerMoveResult = MenuBarItemManager::TriggerMoveResult;

// An exact member wins at once. Otherwise the instance suffix is dropped and the base must point
// to one member and, when current items are given, to one item. "app:A:1" with the member "app:A"
// and the item "app:A:1" gives "app:A"; a second member or a second item of that base gives
// nothing, since either could be meant.
TEST(TriggerMatchTest, AnIdentifierStandsForAMemberItselfOrByAnUnambiguousBase) {
    // `matches` holds the members found, not the identifier asked about: asking for "app:A:1"
    // among {"app:A:3"} yields "app:A:3". `bases` lists the identifiers that may be read as a base
    // once a suffix is removed.
    struct Case {
        std::string name;
        std::string identifier;
        TriggerSet members;
        TriggerBases bases;
        TriggerSet items;
        TriggerSet matches;
    };
    const std::vector<Case> cases = {
        {"a member itself", "app:A:2", {"app:A:2"}, {}, {}, {"app:A:2"}},
        {"another instance of the one member of its base", "app:A:1", {"app:A"}, {"app:A"}, {"app:A:1"}, {"app:A"}},
        {"two members of one base", "app:A:1", {"app:A", "app:A:2"}, {"app:A"}, {"app:A:1"}, {}},
        {"two current items of one base", "app:A:1", {"app:A"}, {"app:A"}, {"app:A", "app:A:1"}, {}},
        {"no current items: the base alone decides", "app:A:1", {"app:A:3"}, {"app:A"}, {}, {"app:A:3"}},
        {"a negative instance has no base", "app:A:-1", {"app:A"}, {"app:A"}, {}, {}},
        {"a base no current item has", "app:A:1", {"app:A"}, {}, {}, {}},
        {"no bases and no items: exact only", "app:A:1", {"app:A"}, {}, {}, {}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(triggerMatches(test.identifier, test.members, test.bases, test.items), test.matches) << test.name;
    }
}

// Entries go by the matching rule, not by equal text. Controlling "app:B:2" removes the saved
// "app:B:1", because both have the base "app:B" and one live item has it. "app:D" is removed as
// itself, which leaves "alwaysHidden" with an empty list rather than no key. "app:C" stays
// although it is not live, as nothing controls it.
TEST(TriggerMatchTest, TheSavedOrderLeavesOutControlledItemsAndKeepsItsKeys) {
    const SectionOrder order{{"alwaysHidden", {"app:D"}}, {"hidden", {"app:A", "app:B:1", "app:C"}}};
    const TriggerBases bases{"app:A", "app:B", "app:D"};
    const TriggerSet live{"app:A", "app:B:1", "app:D"};
    EXPECT_EQ(savedOrderRespectingTriggers(order, {}, bases, live), order);
    EXPECT_EQ(savedOrderRespectingTriggers(order, {"app:B:2", "app:D"}, bases, live),
              (SectionOrder{{"alwaysHidden", {}}, {"hidden", {"app:A", "app:C"}}}));
}

class TriggerControlledItemsTest : public ItemManagerAppTest {
protected:
    // The bar starts without dividers. The trigger move tests below depend on this: a move that
    // passes the earlier checks stops at the missing control items instead of moving anything.
    TriggerControlledItemsTest() {
        showOwnIconOnly();
        settle();
    }
    // Takes the managers down first and then runs the clock past the six-second delay, so a pass
    // still scheduled by a test comes due while the clock and the loop exist but the manager does
    // not.
    ~TriggerControlledItemsTest() override {
        managers.reset();
        advance(std::chrono::seconds(7));
    }
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }
    // Counts the passes by the line each one logs. The look empties the log, so a call whose
    // result is dropped serves to start a new count, and lines wanted for another check must be
    // read before it.
    long passesStarted() {
        const auto lines = logLines.sinceLastLook();
        return std::ranges::count_if(lines, [](const std::string& line) {
            return line.starts_with("DEBUG cacheItemsRegardless: getMenuBarItems returned");
        });
    }
    // Trigger-controlled items of their own over the manager's item cache and `saved`, whose passes only count.
    std::unique_ptr<TriggerControlledItems> controlledItems(const ObservedProperty<SectionOrder>& saved) {
        return std::make_unique<TriggerControlledItems>(TriggerControlledItems::Dependencies{
            .itemCache = manager.itemCache,
            .savedSectionOrder = saved,
            .log = DiagLog("MenuBarItemManager"),
            .recache = [this]() -> Task<void> {
                ++recaches;
                co_return;
            },
        });
    }
    // Brings `items` to shield `shields` and then to control `controlled`: the shields are let go, so the saved
    // order must place them.
    static void reach(TriggerControlledItems& items, const TriggerSet& controlled, const TriggerSet& shields) {
        // The first update controls the shields and the second releases them, which turns each one
        // placed by the saved order into a shield. {"app:S"} followed by {"app:A"} ends with
        // "app:A" controlled and "app:S" shielded. A shield that also matches `controlled` would
        // not be released, so the two sets must not overlap.
        items.update(shields);
        items.update(controlled);
    }
    // `released` and `restorable` count this update alone, `restorable` being the released ones
    // that the saved order places. `active` and `pending` count what is controlled and shielded
    // once the update is done.
    std::string updateLine(std::size_t active, std::size_t released, std::size_t restorable, std::size_t pending) {
        return "DEBUG Updated trigger-controlled item set: active=" + std::to_string(active) +
               ", released=" + std::to_string(released) + ", restorable=" + std::to_string(restorable) +
               ", pendingRestore=" + std::to_string(pending);
    }

    // Rises only for items made by controlledItems(); passes of the manager's own are counted
    // through the log.
    int recaches = 0;
};

TEST_F(TriggerControlledItemsTest, UpdatesReleaseShieldAndReacquireByTheMatchingRule) {
    // `hidden` fills the item cache, `before` and `shieldsBefore` are the state reached first, and
    // the rest is what one update to `after` must leave and log.
    struct Case {
        std::string name;
        std::vector<MenuBarItem> hidden;
        TriggerSet before;
        TriggerSet shieldsBefore;
        TriggerSet after;
        TriggerSet shieldsAfter;
        std::vector<std::string> lines;
    };
    const MenuBarItem a = appItem("app", "A");
    const MenuBarItem a1 = appItem("app", "A", 42, 1);
    // The second and third cases differ only in the cache. With "app:A" alone, the new form
    // "app:A:1" still means the same item, so released=0. With "app:A:1" cached as well the base
    // is ambiguous, so "app:A" counts as released and gets a shield. An unchanged set returns
    // without logging.
    const std::vector<Case> cases = {
        {"the same set again does nothing", {a}, {"app:A"}, {"app:S"}, {"app:A"}, {"app:S"}, {}},
        {"another instance form of the one current item releases nothing", {a}, {"app:A"}, {}, {"app:A:1"}, {},
         {updateLine(1, 0, 0, 0)}},
        {"with two current items of that base the old form is released", {a, a1}, {"app:A"}, {}, {"app:A:1"},
         {"app:A"}, {updateLine(1, 1, 1, 1)}},
        {"a release the saved order does not place gets no shield", {a}, {"app:Gone"}, {}, {}, {},
         {updateLine(0, 1, 0, 0)}},
        {"a controlled form takes its shield back", {a}, {}, {"app:A:1", "app:B"}, {"app:A"}, {"app:B"},
         {updateLine(1, 0, 0, 1)}},
    };
    // "app:Gone" is listed, but under the key "other", which does not count as a place to restore
    // to; its release therefore gives restorable=0 and no shield.
    const ObservedProperty<SectionOrder> saved{{{"hidden", {"app:A", "app:B", "app:S"}}, {"other", {"app:Gone"}}}};
    for (const Case& test : cases) {
        setCache({}, test.hidden);
        const auto controlled = controlledItems(saved);
        reach(*controlled, test.before, test.shieldsBefore);
        ASSERT_EQ(controlled->restorationShields(), test.shieldsBefore) << test.name;
        // Drops the lines logged while reaching the starting state, so that the comparison below
        // sees the one update.
        logLines.sinceLastLook();
        controlled->update(test.after);
        EXPECT_EQ(controlled->controlledIdentifiers(), test.after) << test.name;
        EXPECT_EQ(controlled->restorationShields(), test.shieldsAfter) << test.name;
        EXPECT_EQ(logLines.sinceLastLook(), test.lines) << test.name;
    }
    // Each round destroyed its items with releases less than six seconds old. Seven seconds on, a
    // pass that had outlived them would have raised the count.
    advance(std::chrono::seconds(7));
    EXPECT_EQ(recaches, 0) << "each release's pass goes with its items";
}

// The updates come at 0, 2, 4 and 6 s, and the last three release one item each. The loop ends at
// 8 s, when a pass timed from the first release would already have started; the count of zero
// shows that later releases put it off. It starts at 12 s, six after the last release, and not a
// millisecond sooner.
TEST_F(TriggerControlledItemsTest, ABurstOfReleasesGivesOnePassSixSecondsAfterTheLast) {
    passesStarted();
    for (const TriggerSet& controlled : {TriggerSet{"app:A", "app:B", "app:C"}, TriggerSet{"app:B", "app:C"},
                                         TriggerSet{"app:C"}, TriggerSet{}}) {
        manager.updateTriggerControlledItems(controlled);
        advance(std::chrono::seconds(2));
    }
    EXPECT_EQ(passesStarted(), 0);
    advance(std::chrono::milliseconds(3999));
    EXPECT_EQ(passesStarted(), 0);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(passesStarted(), 1);
    advance(std::chrono::seconds(10));
    EXPECT_EQ(passesStarted(), 0);
}

// The release is at 0 s and the addition at 3 s. The pass still comes at 6 s; had the addition
// restarted the delay it would come at 9 s. The expected line has pendingRestore=0, so a release
// brings a pass even when it leaves no shield.
TEST_F(TriggerControlledItemsTest, AnUpdateThatOnlyAddsLeavesAScheduledPassRunning) {
    manager.updateTriggerControlledItems({"app:A"});
    manager.updateTriggerControlledItems({});
    advance(std::chrono::seconds(3));
    // Called to empty the log, so that the next check finds the update's line alone.
    passesStarted();
    manager.updateTriggerControlledItems({"app:B"});
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre(updateLine(1, 0, 0, 0)));
    advance(std::chrono::seconds(3));
    EXPECT_EQ(passesStarted(), 1);
}

// The pass is pending when the managers go, and the clock then runs past its due time. Resetting
// the managers must cancel it, or it would run on a manager that no longer exists.
TEST_F(TriggerControlledItemsTest, AReleasedItemPassesNoPassAfterTheManagerIsGone) {
    manager.updateTriggerControlledItems({"app:A"});
    manager.updateTriggerControlledItems({});
    passesStarted();
    managers.reset();
    advance(std::chrono::seconds(7));
    EXPECT_EQ(passesStarted(), 0);
}

TEST_F(TriggerControlledItemsTest, IdentifiersUnderControlCoverControlledAndShieldedOnes) {
    const std::vector<MenuBarItem> items = {appItem("app", "A"), appItem("app", "B", 42, 2)};
    const std::vector<std::string> identifiers = {"app:A", "app:A:1", "app:B", "app:C"};
    const ObservedProperty<SectionOrder> saved{{{"hidden", {"app:B:2"}}}};
    const auto controlled = controlledItems(saved);
    EXPECT_THAT(controlled->identifiersUnderTriggerControl(identifiers, items), IsEmpty());

    // "app:B:2" becomes a shield because the saved order places it; "app:A:3" stays controlled
    // although the bar has only the plain "app:A".
    reach(*controlled, {"app:A:3"}, {"app:B:2"});
    ASSERT_EQ(controlled->restorationShields(), TriggerSet{"app:B:2"});
    // "app:A" and "app:A:1" both reach the controlled "app:A:3" through their base, which one
    // current item has. "app:B" reaches the shield "app:B:2" in the same way, and "app:C" reaches
    // nothing. The answer holds the identifiers asked about, not the members they matched.
    EXPECT_EQ(controlled->identifiersUnderTriggerControl(identifiers, items), (TriggerSet{"app:A", "app:A:1", "app:B"}));
    EXPECT_THAT(controlled->identifiersUnderTriggerControl(identifiers, {}), IsEmpty())
        << "without items only exact members count";
}

TEST_F(TriggerControlledItemsTest, ATriggerMoveThatCannotBeMadeSaysWhyBeforeMoving) {
    const sim::Pid app = launch("com.example.app");
    // More items than the message lists, so that the cut at 12 can be seen.
    for (int index = 0; index < 20; ++index) addItem(app, "Item" + std::to_string(index));
    const sim::Pid clone = launch("com.example.cloned");
    addItem(clone, "System Status Item Clone");
    settle();
    logLines.sinceLastLook();

    // A warning reaches the system log at its error level, so the lines are matched without their level.
    struct Case {
        std::string name;
        std::string identifier;
        MenuBarSectionName section;
        TriggerMoveResult result;
        std::string line;
    };
    // The results follow the order of the checks: find the item, see whether it may be hidden,
    // then look for the dividers. The first two end as unavailable, the last as deferred. The
    // lookup wants the exact identifier, unlike the matching rule above: "Item3:1" does not find
    // "Item3". The icon asked for the visible section passes the second check and so gets as far
    // as the dividers.
    const std::vector<Case> cases = {
        {"an instance form that only exists without its suffix", "com.example.app:Item3:1", MenuBarSectionName::hidden,
         TriggerMoveResult::unavailable, "DEBUG moveItem(trigger): no item matches identifier com.example.app:Item3:1. "
                                         "Available non-control items: ["},
        {"a clone is no item", "com.example.cloned:System Status Item Clone", MenuBarSectionName::hidden,
         TriggerMoveResult::unavailable, "DEBUG moveItem(trigger): no item matches identifier"},
        {"the application's icon may not be hidden", MenuBarItemTag::visibleControlItem().tagIdentifier(),
         MenuBarSectionName::alwaysHidden, TriggerMoveResult::unavailable, " cannot be hidden"},
        {"without dividers nothing moves", "com.example.app:Item3", MenuBarSectionName::hidden,
         TriggerMoveResult::deferred, "moveItem(trigger): missing control items; cannot move <com.example.app:Item3 "},
        {"the icon may go to the visible section", MenuBarItemTag::visibleControlItem().tagIdentifier(),
         MenuBarSectionName::visible, TriggerMoveResult::deferred, "moveItem(trigger): missing control items"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(finish(loop, manager.moveItemForTrigger(test.identifier, test.section, {})), test.result) << test.name;
        const auto lines = logLines.sinceLastLook();
        const auto line = std::ranges::find_if(lines, [&](const std::string& text) {
            return text.find(test.line) != std::string::npos;
        });
        ASSERT_NE(line, lines.end()) << test.name << ": " << ::testing::PrintToString(lines);
        if (test.name.starts_with("an instance form")) {
            const std::regex entry("\"<com\\.example\\.app:Item[0-9]+( \\(windowID: [0-9]+\\))+>\"");
            // Kept in a named string because the regex iterators point into it while they count.
            const std::string list = line->substr(line->find('[') + 1);
            EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), entry), std::sregex_iterator()), 12)
                << "the first 12 of 20: " << *line;
            EXPECT_TRUE(line->ends_with(")>\"]")) << *line;
        }
    }
}

// No item "app:A" is on the bar, so a move that went on to the lookup would answer unavailable.
// Getting deferred, with no line about a missing item, shows that these checks come first.
TEST_F(TriggerControlledItemsTest, ATriggerMoveStandsAsideBeforeReadingTheBar) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        MoveOptions options;
        std::vector<std::string> lines;
    };
    const std::string line = "DEBUG moveItem(trigger): deferring app:A while a bulk layout operation is active";
    // Declared outside the cases because one round starts the reset and the next one finishes it.
    std::optional<TaskHandle<int>> reset;
    const std::vector<Case> cases = {
        {"a bulk apply", [&] { manager.profileApplyState().beginBulkApply(); }, {}, {line}},
        {"a layout reset",
         [&] {
             // Finding no dividers, the reset switches the always-hidden section off and on again, waiting in
             // virtual time between the two.
             managers->settings().advanced().enableAlwaysHiddenSection.set(true);
             // Started but not finished: the loop runs only until the reset waits for the clock,
             // which keeps it under way during the trigger move.
             reset = startTask(loop, manager.resetLayout(LayoutResetTarget::hidden));
             time.runUntilIdle();
             EXPECT_TRUE(manager.isLayoutResetUnderWay());
         },
         {}, {line}},
        {"an item-order restore", [&] { manager.profileApplyState().beginRestoringItemOrder(); }, {}, {line}},
        {"a profile apply", [&] { manager.profileApplyState().armProfileApplyState(ApplySource::profile, {}); }, {},
         {line}},
        {"the caller's check", [] {}, MoveOptions{.shouldProceed = [] { return false; }}, {}},
    };
    for (const Case& test : cases) {
        // Each round first undoes the state that the previous case set up. Anything left over
        // would defer the next move for the wrong reason, and the last case, which expects no line
        // at all, would fail.
        manager.profileApplyState().clearBulkApplyInProgress();
        manager.profileApplyState().endRestoringItemOrder();
        if (reset) {
            advance(std::chrono::seconds(1));
            EXPECT_TRUE(reset->isFinished());
            EXPECT_FALSE(manager.isLayoutResetUnderWay());
            reset.reset();
            managers->settings().advanced().enableAlwaysHiddenSection.set(false);
        }
        // The rollback takes the token of the apply now armed, so it is read at this point and
        // only while an apply is under way.
        if (manager.profileApplyState().isApplyingProfileLayout()) {
            manager.profileApplyState().rollbackAbortedProfileApply(manager.profileApplyState().profileApplyToken());
        }
        test.arrange();
        logLines.sinceLastLook();
        EXPECT_EQ(finish(loop, manager.moveItemForTrigger("app:A", MenuBarSectionName::hidden, test.options)),
                  TriggerMoveResult::deferred)
            << test.name;
        EXPECT_EQ(logLines.sinceLastLook(), test.lines) << test.name;
    }
    // Comes last because the manager is left without collaborators. The move then answers
    // unavailable, not deferred, and logs nothing.
    manager.useCollaborators(nullptr);
    EXPECT_EQ(finish(loop, manager.moveItemForTrigger("app:A", MenuBarSectionName::hidden, {})),
              TriggerMoveResult::unavailable);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

}  // namespace
}  // namespace vell::test
