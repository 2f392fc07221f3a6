#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

std::string idOf(const std::string& name) { return "com.example.app:" + name; }

// A profile layout of the test application's items, each section's names left to right.
ProfileLayoutSpec layoutOf(const std::vector<std::string>& visible, const std::vector<std::string>& hidden) {
    ProfileLayoutSpec layout;
    const auto add = [&](const std::string& section, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            layout.itemOrder[section].push_back(idOf(name));
            layout.sectionOrder[section].push_back(idOf(name));
            layout.itemSectionMap[idOf(name)] = section;
        }
    };
    add("visible", visible);
    add("hidden", hidden);
    return layout;
}

// Four items of one application in the visible section of the default MacBook's bar, a to d left to right, with
// the hidden section shown so that its items stand on the display; a layout applied to them by real moves.
class ProfileLayoutPhaseTest : public DividersOnBarTest {
protected:
    // At stored positions that put the items left to right, by default in the visible section.
    explicit ProfileLayoutPhaseTest(std::array<double, 4> positions = {0.9, 0.8, 0.7, 0.6}) {
        for (std::size_t index = 0; index < kNames.size(); ++index) {
            items[kNames[index]] = addItem(owner, kNames[index], positions[index]);
        }
        settle();
        managers->menuBarManager()->section(MenuBarSectionName::hidden)->show(false);
        settle();
        answerEveryItem();
        // The Mac has been up a while: the person's last input lies well before the apply.
        time.advance(1s);
        logLines.sinceLastLook();
    }

    struct Run {
        ProfileLayoutSpec layout;
        ApplySource source = ApplySource::profile;
        std::function<bool()> isStillCurrent;
        // A newer apply cancels the run at this change of the manager's move time stamp (the first comes as the
        // first move begins, the second as its attempt ends), or this long after it.
        int cancelAtStamp = 0;
        Duration cancelAfter = Duration::zero();
    };
    // The run's log lines, after it ended in virtual time.
    std::vector<std::string> apply(Run run) {
        auto handle = startTask(loop, manager.applyProfileLayout(run.layout, run.source, false, true, false,
                                                                 run.isStillCurrent));
        int stamps = 0;
        std::optional<ContinuousInstant> cancelAt;
        const Subscription moving = manager.moves().lastMoveOperationTimestamp().observe([&] {
            if (++stamps == run.cancelAtStamp) cancelAt = ContinuousClock::now() + run.cancelAfter;
        });
        advanceAwaitingItemService(time, loop, reader.itemService(), 30s, [&] {
            if (cancelAt && ContinuousClock::now() >= *cancelAt) {
                handle.cancel();
                cancelAt.reset();
            }
            return handle.isFinished();
        });
        EXPECT_TRUE(handle.isFinished());
        EXPECT_FALSE(manager.profileApplyState().isBulkApplyInProgress().get()) << "every end of a run clears it";
        EXPECT_FALSE(manager.profileApplyState().isRestoringItemOrder());
        EXPECT_FALSE(manager.profileApplyState().isApplyingProfileLayout()) << "finished or rolled back";
        EXPECT_TRUE(world.isCursorVisible()) << "every end of a run shows the cursor again";
        return logLines.sinceLastLook();
    }
    // The hidden section collapsed again: its divider stretches over the hidden items, its left edge off the
    // display.
    void collapseHiddenSection() {
        managers->menuBarManager()->section(MenuBarSectionName::hidden)->hide();
        settle();
        logLines.sinceLastLook();
    }
    // The test application's items on the bar with the dividers, left to right.
    std::vector<std::string> ownOrder() const {
        std::vector<std::string> names;
        std::ranges::copy_if(order(), std::back_inserter(names), [](const std::string& name) {
            return name.size() == 1 || name == "Vell.ControlItem.Hidden" || name == "Vell.ControlItem.AlwaysHidden";
        });
        return names;
    }

    std::optional<SectionOrder> storedOrder() const {
        const auto value = defaults.value("MenuBarItemManager.savedSectionOrder");
        return value ? LayoutStoreValues::dictionaryOfStringArrays(*value) : std::nullopt;
    }

    static constexpr std::array<const char*, 4> kNames = {"a", "b", "c", "d"};
    const sim::Pid owner = launch("com.example.app");
    std::map<std::string, sim::StatusItemID> items;
};

TEST_F(ProfileLayoutPhaseTest, BoundaryMovesThenPlannedMovesBringTheBarToTheLayout) {
    world.warpPointer({400, 500});
    const auto lines = apply({.layout = layoutOf({"b", "a"}, {"c", "d"})});

    EXPECT_EQ(ownOrder(), (std::vector<std::string>{"c", "d", "Vell.ControlItem.Hidden", "b", "a"}));
    EXPECT_THAT(lines, IsSupersetOf({
        "DEBUG Profile layout Phase 1: desiredHidden=[\"com.example.app:c\", \"com.example.app:d\"]",
        "DEBUG Profile layout Phase 1: desiredAH=[]",
        "DEBUG Profile layout Phase 1: desiredVisible=[\"com.example.app:a\", \"com.example.app:b\"]",
        "DEBUG Profile layout Phase 1: hiddenBoundaryMismatch=2",
        "DEBUG Profile layout: 2 item(s) on the wrong side of H_ctrl, moving them to H_ctrl",
        "DEBUG Profile layout: post-H_ctrl classification crossSectionMoves=0, totalSectionMismatch=0",
        "INFO Profile layout: 1 item move(s) needed (2 control move(s) preceded)",
        "INFO Profile layout: completed with 3 move(s)",
    }));
    // The to-hidden moves go leftmost first, each left of the divider.
    const auto first = std::ranges::find_if(lines, [](const std::string& line) {
        return line.find("to fix the H_ctrl boundary") != std::string::npos;
    });
    ASSERT_NE(first, lines.end());
    EXPECT_THAT(*first, HasSubstr("DEBUG Profile layout: moving <com.example.app:c "));
    EXPECT_THAT(*first, HasSubstr(" \u2192 left of <com.dravik.Vell:Vell.ControlItem.Hidden "));
    EXPECT_EQ(world.pointer(), (Point{400, 500})) << "the pointer goes back after the batch";
    ASSERT_TRUE(storedOrder());
    EXPECT_EQ(storedOrder()->at("visible"), (std::vector<std::string>{idOf("b"), idOf("a")})) << "committed";
}

TEST_F(ProfileLayoutPhaseTest, ABarAlreadyInTheLayoutMovesNothingAndCommits) {
    const auto lines = apply({.layout = layoutOf({"a", "b", "c", "d"}, {})});

    EXPECT_THAT(lines, Contains("DEBUG Profile layout Phase 1: hiddenBoundaryMismatch=0"));
    EXPECT_THAT(lines, Contains("INFO Profile layout: all items already in correct positions"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Moving <"))));
    EXPECT_TRUE(storedOrder());
}

TEST_F(ProfileLayoutPhaseTest, ACallerGivingUpWhilePlanningEndsTheRunBeforeTheBatch) {
    // The run asks after its idle wait, its discovery and its menu check; the fourth answer is the planning's.
    int asked = 0;
    bool cursorHidden = false;
    const Subscription bulk =
        manager.profileApplyState().isBulkApplyInProgress().observe([&] { cursorHidden = true; });

    const auto lines = apply({.layout = layoutOf({"b", "a"}, {"c", "d"}), .isStillCurrent = [&] { return ++asked < 4; }});

    EXPECT_THAT(lines, Contains("INFO applyProfileLayout: abandoning automatic apply superseded while planning"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Profile layout Phase 1"))));
    EXPECT_FALSE(cursorHidden) << "a stop before the batch takes nothing it would have to give back";
    EXPECT_EQ(ownOrder(), (std::vector<std::string>{"Vell.ControlItem.Hidden", "a", "b", "c", "d"}));
}

TEST_F(ProfileLayoutPhaseTest, AnItemUnderBackOffIsLeftAndCountedAsUnenacted) {
    const auto reading = this->reading();
    const auto c = std::ranges::find_if(reading, [](const MenuBarItem& item) { return item.tag.title == "c"; });
    ASSERT_NE(c, reading.end());
    manager.moves().failureLedger().recordFailure(*c, true, ContinuousClock::now());

    const auto lines = apply({.layout = layoutOf({"a", "b"}, {"c", "d"})});

    EXPECT_THAT(lines, Contains(HasSubstr("DEBUG Profile layout: <com.example.app:c ")));
    EXPECT_THAT(lines, Contains(HasSubstr(" under move-failure backoff, skipping the boundary move")));
    // The planner keeps what stands in order where it is; the item left behind stays counted.
    EXPECT_THAT(lines, Contains("INFO Profile layout: completed with 1 control item move(s), no item reordering needed"));
    EXPECT_THAT(lines, Contains(HasSubstr("Profile layout: 1 planned move(s) left unenacted")));
    EXPECT_EQ(ownOrder(), (std::vector<std::string>{"d", "Vell.ControlItem.Hidden", "a", "b", "c"}));
}

TEST_F(ProfileLayoutPhaseTest, ARunCancelledDuringItsPlannedMovesCountsTheMovesNotMadeAndRollsBack) {
    struct Case {
        std::string name;
        bool inThePause;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"during the first move", false,
         {"DEBUG Profile layout: move of com.example.app:c interrupted by a newer apply; leaving it unrecorded",
          "INFO Profile layout: completed with 0 move(s)", "ERROR Profile layout: 3 planned move(s) left unenacted; "
          "withholding the current arrangement from the saved order (streak: 1)"}},
        // The pause cut short counts as over: the walk stops at its next step, before another reading.
        {"in the pause after the first move", true,
         {"INFO Profile layout: completed with 1 move(s)", "ERROR Profile layout: 2 planned move(s) left unenacted; "
          "withholding the current arrangement from the saved order (streak: 1)"}},
    };
    for (const Case& c : cases) {
        const std::int64_t tokenBefore = manager.profileApplyState().profileApplyToken();
        // The pause after a planned move lasts 0.2 s.
        const auto lines = apply({.layout = layoutOf({"d", "c", "b", "a"}, {}),
                                  .cancelAtStamp = c.inThePause ? 2 : 1,
                                  .cancelAfter = c.inThePause ? 150ms : Duration::zero()});

        EXPECT_THAT(lines, Contains("INFO Profile layout: 3 item move(s) needed (0 control move(s) preceded)")) << c.name;
        EXPECT_THAT(lines, IsSupersetOf(c.lines)) << c.name;
        EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) { return line.starts_with("INFO Moving <"); }),
                  1)
            << c.name << ": nothing moves after the cancellation";
        // The moves never made are no clean end: the breaker hears of them and the order is not saved.
        EXPECT_THAT(lines, Contains("INFO applyProfileLayout: aborted apply rolled back in-memory profile state to "
                                    "the last committed profile"))
            << c.name;
        EXPECT_EQ(manager.profileApplyState().profileApplyToken(), tokenBefore + 1) << c.name;
        EXPECT_FALSE(storedOrder()) << c.name;
        // A finished batch ends the breaker's streak for the next case.
        manager.recordBulkApplyOutcome(0, true);
        time.advance(61s);
        settle();
        logLines.sinceLastLook();
    }
}

TEST_F(ProfileLayoutPhaseTest, ADividerParkedOffTheDisplaySkipsTheBoundaryMovesCountingOne) {
    collapseHiddenSection();

    const auto lines = apply({.layout = layoutOf({"a", "b"}, {"c", "d"})});

    const auto parked = std::ranges::find_if(
        lines, [](const std::string& line) { return line.starts_with("ERROR Profile layout: H_ctrl is parked offscreen (minX=-"); });
    ASSERT_NE(parked, lines.end());
    EXPECT_THAT(*parked, ::testing::EndsWith(".0), skipping the per-item boundary moves"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("to fix the H_ctrl boundary"))));
    EXPECT_THAT(lines, Contains(HasSubstr("Profile layout: 1 planned move(s) left unenacted")));
}

TEST_F(ProfileLayoutPhaseTest, TheAlwaysHiddenDividerGoesLeftOfTheFirstHiddenItemAndSingleItemsFollow) {
    showEverySection();
    answerEveryItem();
    logLines.sinceLastLook();
    ProfileLayoutSpec layout = layoutOf({"a", "b"}, {"c"});
    layout.itemOrder["alwaysHidden"] = {idOf("d")};
    layout.itemSectionMap[idOf("d")] = "alwaysHidden";

    const auto lines = apply({.layout = layout});

    EXPECT_THAT(lines, IsSupersetOf({
        "DEBUG Profile layout Phase 1: desiredAH=[\"com.example.app:d\"]",
        "DEBUG Profile layout: 2 item(s) on the wrong side of H_ctrl, moving them to H_ctrl",
        "DEBUG Profile layout: post-H_ctrl classification crossSectionMoves=1, totalSectionMismatch=1",
        "DEBUG Profile layout: 1 items would change hidden\u2194alwaysHidden, moving AH_ctrl instead",
        "DEBUG Profile layout: AH_ctrl placement left 1 item(s) needing AH and 0 item(s) needing hidden, running "
        "per-item fallback",
    }));
    EXPECT_THAT(lines, Contains(HasSubstr("DEBUG Profile layout: moving AH_ctrl \u2192 left of <com.example.app:c ")));
    EXPECT_EQ(ownOrder(), (std::vector<std::string>{"d", "Vell.ControlItem.AlwaysHidden", "c",
                                                    "Vell.ControlItem.Hidden", "a", "b"}));
}

TEST_F(ProfileLayoutPhaseTest, ThreePlannedMovesFailingInARowAbandonThePlan) {
    // The application stops answering: every move of its items times out or finds its owner unresponsive.
    world.setUnresponsive(owner, true);

    const auto lines = apply({.layout = layoutOf({"d", "c", "b", "a"}, {})});

    EXPECT_THAT(lines, Contains("INFO Profile layout: 3 item move(s) needed (0 control move(s) preceded)"));
    EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) {
                  return line.starts_with("ERROR Profile layout: failed to move com.example.app:");
              }),
              3);
    EXPECT_THAT(lines, Contains("ERROR Profile layout: 3 consecutive move failures, abandoning the remaining 0 move(s)"));
    EXPECT_THAT(lines, Contains("INFO Profile layout: completed with 0 move(s)"));
    EXPECT_THAT(lines, Contains(HasSubstr("Profile layout: 3 planned move(s) left unenacted")));
    world.setUnresponsive(owner, false);
}

TEST_F(ProfileLayoutPhaseTest, AWholeLayoutHidesSendsToAlwaysHiddenAndReordersInOneRun) {
    showEverySection();
    items["e"] = addItem(owner, "e", 15);
    settle();
    answerEveryItem();
    logLines.sinceLastLook();
    ASSERT_EQ(ownOrder(), (std::vector<std::string>{"Vell.ControlItem.AlwaysHidden", "e", "Vell.ControlItem.Hidden",
                                                    "a", "b", "c", "d"}));
    ProfileLayoutSpec layout = layoutOf({"b", "a"}, {"c", "d"});
    layout.itemOrder["alwaysHidden"] = {idOf("e")};
    layout.itemSectionMap[idOf("e")] = "alwaysHidden";

    const auto lines = apply({.layout = layout, .source = ApplySource::savedOrder});

    // Two boundary moves and the always-hidden divider's, then the planned moves: a right of b (of b, a against
    // a, b one stays) and Spotlight, which the saved order puts beside Control Center's items.
    EXPECT_THAT(lines, IsSupersetOf({
        "DEBUG Profile layout: 1 items would change hidden\u2194alwaysHidden, moving AH_ctrl instead",
        "INFO Profile layout: 2 item move(s) needed (3 control move(s) preceded)",
        "INFO Profile layout: completed with 5 move(s)",
    }));
    EXPECT_EQ(ownOrder(), (std::vector<std::string>{"e", "Vell.ControlItem.AlwaysHidden", "c", "d",
                                                    "Vell.ControlItem.Hidden", "b", "a"}));
}

// The same items in the hidden section, between Spotlight and Control Center's items: every movable item of the
// bar stands left of the hidden divider.
class ProfileLayoutConcealedItemsTest : public ProfileLayoutPhaseTest {
protected:
    ProfileLayoutConcealedItemsTest() : ProfileLayoutPhaseTest({14, 13, 12, 11}) {}
    MenuBarItem liveItem(const std::string& title) {
        const auto live = reading();
        const auto found = std::ranges::find_if(live, [&](const MenuBarItem& item) { return item.tag.title == title; });
        EXPECT_NE(found, live.end()) << title;
        return found == live.end() ? MenuBarItem{MenuBarItemFacts{}} : *found;
    }
};

// Each row on a bar of its own: a divider move changes the bar for what follows.
TEST_F(ProfileLayoutConcealedItemsTest, TheDividerGoesRightOfTheFirstLiveItemOfTheHiddenList) {
    const auto lines = apply({.layout = layoutOf({"a", "b"}, {"c", "d"})});

    EXPECT_THAT(lines, IsSupersetOf({
        "DEBUG Profile layout Phase 1: liveConcealed=27, liveVisible=0, moveHiddenDivider=true",
        "DEBUG Profile layout: 2 item(s) on the wrong side of H_ctrl, moving H_ctrl to the boundary",
        "DEBUG Profile layout: post-H_ctrl classification crossSectionMoves=0, totalSectionMismatch=0",
    }));
    EXPECT_THAT(lines, Contains(HasSubstr("DEBUG Profile layout: moving H_ctrl \u2192 right of <com.example.app:c ")));
}

TEST_F(ProfileLayoutConcealedItemsTest, ADividerUnderBackOffStaysAndCountsAsUnenacted) {
    manager.moves().failureLedger().recordFailure(liveItem("Vell.ControlItem.Hidden"), true, ContinuousClock::now());

    const auto lines = apply({.layout = layoutOf({"a", "b"}, {"c", "d"})});

    EXPECT_THAT(lines, Contains("ERROR Profile layout: H_ctrl under move-failure backoff, skipping"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("moving H_ctrl \u2192"))));
    // Nothing was moved or tried: no fresh reading, no reclassification.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("post-H_ctrl classification"))));
    EXPECT_THAT(lines, Contains(HasSubstr("Profile layout: 1 planned move(s) left unenacted")));
}

TEST_F(ProfileLayoutConcealedItemsTest, AControlItemAsTheOnlyAnchorLeavesTheDividerWhereItIs) {
    const std::string visibleControl = "com.dravik.Vell:Vell.ControlItem.Visible";
    ProfileLayoutSpec layout = layoutOf({"a"}, {"c"});
    layout.itemOrder["hidden"].insert(layout.itemOrder["hidden"].begin(), visibleControl);

    const auto lines = apply({.layout = layout});

    EXPECT_THAT(lines, Contains("ERROR Profile layout: only " + visibleControl +
                                " was left to anchor the H_ctrl boundary move; leaving the divider where it is"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("moving H_ctrl \u2192"))));
}

TEST_F(ProfileLayoutConcealedItemsTest, WithNoLiveItemToAnchorItTheDividerStays) {
    // Collapsed, the hidden section holds its items off the display: none is live.
    collapseHiddenSection();

    const auto lines = apply({.layout = layoutOf({"a", "b"}, {"c", "d"})});

    EXPECT_THAT(lines, Contains("ERROR Profile layout: no anchor available for the H_ctrl boundary move"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("moving H_ctrl \u2192"))));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("post-H_ctrl classification"))));
}

// Reordered while their section is collapsed, the items are moved beside items parked off the display: each move
// lands at its first attempt and counts among the run's moves, none left unenacted.
TEST_F(ProfileLayoutConcealedItemsTest, ItemsReorderedInTheCollapsedSectionLandAtOnceAndAllCount) {
    defaults.set("enforceConcealedSectionOrder", true);
    collapseHiddenSection();
    ASSERT_EQ(ownOrder(), (std::vector<std::string>{"a", "b", "c", "d", "Vell.ControlItem.Hidden"}));

    const auto lines = apply({.layout = layoutOf({}, {"d", "c", "b", "a"})});

    EXPECT_THAT(lines, Contains("INFO Profile layout: 4 item move(s) needed (0 control move(s) preceded)"));
    EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) {
                  return line.starts_with("INFO Move landed: ") && line.ends_with(" after 1 attempt(s) via parkedTeleport");
              }),
              4);
    EXPECT_THAT(lines, Not(Contains(HasSubstr("item not at destination, retrying"))));
    EXPECT_THAT(lines, Contains("INFO Profile layout: completed with 4 move(s)"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("left unenacted"))));
    EXPECT_EQ(manager.moves().circuitBreaker().unfinishedBulkApplyStreak(), 0) << "the breaker's streak is not lengthened";
    EXPECT_EQ(ownOrder(), (std::vector<std::string>{"d", "c", "b", "a", "Vell.ControlItem.Hidden"}));
}

}  // namespace
}  // namespace vell::test
