#include "tests/Vell/App/LayoutBarMoveFixture.h"

#include "Platform/WindowServer/WindowLevel.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/ItemManager/TemporaryShow/TemporarilyShownItemContext.h"
#include "tests/Vell/ItemManager/PendingDivergence.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

using Section = MenuBarSectionName;

TEST_F(LayoutBarMoveTest, ADroppedItemLandsIsRecordedAndTheBarsShowTheCacheAgain) {
    EXPECT_FALSE(manager.moves().lastUserMoveOperationTimestamp().get());
    std::vector<MenuBarItem> onBar = reading();
    const auto pair = ControlItemPair::identify(reader, onBar, dividerWindow(Section::hidden),
                                                dividerWindow(Section::alwaysHidden));
    ASSERT_TRUE(pair);
    observeLayoutDivergence(loop, manager, onBar, *pair);
    drop(Section::visible, cached(items.at("c")), MoveDestination::leftOfItem(cached(items.at("a"))));
    EXPECT_TRUE(bar(Section::visible).isStabilizing());
    EXPECT_EQ(bar(Section::visible).stabilizationGeneration(), 1);

    // A second drop on the bar while the first move runs moves nothing and lets the bar go.
    drop(Section::visible, cached(items.at("b")), MoveDestination::rightOfItem(cached(items.at("a"))));
    EXPECT_EQ(bar(Section::visible).stabilizationGeneration(), 1);
    EXPECT_FALSE(isFrozen(Section::visible));
    bar(Section::visible).container().setCanSetArrangedViews(false);

    runMoves();
    EXPECT_EQ(cachedTitles(Section::visible).front(), "c");
    EXPECT_THAT(order(), Contains("c"));
    const auto bar = order();
    EXPECT_LT(std::ranges::find(bar, "c"), std::ranges::find(bar, "a"));
    EXPECT_TRUE(manager.moves().lastUserMoveOperationTimestamp().get());
    EXPECT_EQ(manager.moves().lastMoveOperationTimestamp().get(),
              manager.moves().lastUserMoveOperationTimestamp().get());
    EXPECT_FALSE(manager.savedLayoutApplier().isDivergencePending());
    EXPECT_FALSE(this->bar(Section::visible).isStabilizing());
    EXPECT_FALSE(isFrozen(Section::visible));
    EXPECT_THAT(paddingLines.sinceLastLook(), IsEmpty());
    EXPECT_THAT(alerts, IsEmpty());
}

// Ending a move before its first pause is over, with its task cancelled, raises the generation though no task is
// kept any more, and the cancelled move then touches nothing.
TEST_F(LayoutBarMoveTest, AMoveEndedBeforeItStartsMovesNothing) {
    const auto before = order();
    drop(Section::visible, cached(items.at("c")), MoveDestination::leftOfItem(cached(items.at("a"))));
    LayoutBarPaddingView& visible = bar(Section::visible);
    EXPECT_FALSE(visible.endStabilization(0, nullptr, true)) << "another generation's end changes nothing";
    EXPECT_FALSE(visible.completeStabilization(0, nullptr));
    EXPECT_TRUE(isFrozen(Section::visible));
    EXPECT_TRUE(visible.endStabilization(1, nullptr, true));
    EXPECT_EQ(visible.stabilizationGeneration(), 2);
    EXPECT_FALSE(isFrozen(Section::visible));
    runMoves(std::chrono::seconds(5));
    EXPECT_EQ(order(), before);
    EXPECT_FALSE(manager.moves().lastUserMoveOperationTimestamp().get());
    EXPECT_EQ(visible.stabilizationGeneration(), 2);
}

// The empty always-hidden section is shown for the drag with the hidden one in front of it, the item goes left
// of its divider, and both sections are driven back to their desired states.
TEST_F(LayoutBarMoveTest, ADropAimedAtACollapsedEmptySectionsDividerRevealsItForTheMove) {
    advanced.enableAlwaysHiddenSection.set(true);
    settle();
    refreshCache();
    ASSERT_THAT(cachedTitles(Section::alwaysHidden), IsEmpty());
    MenuBarManager& menuBar = *managers->menuBarManager();
    ASSERT_EQ(menuBar.section(Section::alwaysHidden)->controlItem().state.get(), ControlItem::HidingState::hideSection);
    std::vector<ControlItem::HidingState> hiddenStates;
    const Subscription watching = menuBar.section(Section::hidden)->controlItem().state.observe(
        [&](ControlItem::HidingState state) { hiddenStates.push_back(state); });

    drop(Section::alwaysHidden, cached(items.at("b")), MoveDestination::leftOfItem(divider(Section::alwaysHidden)));
    runMoves();

    EXPECT_THAT(paddingLines.sinceLastLook(),
                ElementsAre("INFO Revealing hidden section + always-hidden section to bring the always-hidden section "
                            "divider onscreen for the editor drag"));
    EXPECT_EQ(cachedTitles(Section::alwaysHidden), std::vector<std::string>{"b"});
    EXPECT_THAT(hiddenStates, Contains(ControlItem::HidingState::showSection));
    for (const Section section : {Section::hidden, Section::alwaysHidden}) {
        EXPECT_EQ(menuBar.section(section)->controlItem().state.get(), ControlItem::HidingState::hideSection);
    }
    EXPECT_FALSE(isFrozen(Section::alwaysHidden));
    EXPECT_THAT(alerts, IsEmpty());
}

// The hidden divider of a collapsed section that holds items is never shown: the drag is refused with a pass of
// the cache, the bars let go and the person told.
TEST_F(LayoutBarMoveTest, ADividerOfASectionHoldingItemsStaysOffscreenAndTheDragIsRefused) {
    const auto before = order();
    answerAlerts();
    const MenuBarItem hiddenDivider = divider(Section::hidden);
    const Rect frame = *reader.bridging().cgsGetScreenRectForWindow(hiddenDivider.windowID);
    drop(Section::hidden, cached(items.at("a")), MoveDestination::leftOfItem(hiddenDivider));
    runMoves();

    EXPECT_THAT(paddingLines.sinceLastLook(),
                ElementsAre("ERROR Skipping drag of " + cached(items.at("a")).logDescription() +
                            ": destination divider " + hiddenDivider.logDescription() + " is parked offscreen (minX=" +
                            doubleDescription(frame.minX()) + "); section is collapsed"));
    EXPECT_THAT(alerts, ElementsAre(ShownAlert{"Couldn't move " + cached(items.at("a")).displayName(platform.workspace()) + " right now.",
                                               "The Hidden section is collapsed, so its divider is offscreen. Open the "
                                               "section and try dragging the item again."}));
    EXPECT_EQ(order(), before);
    EXPECT_FALSE(bar(Section::hidden).isStabilizing());
    EXPECT_FALSE(isFrozen(Section::hidden));
}

TEST_F(LayoutBarMoveTest, AFailedMoveShowsTheErrorWithItsReportAndLetsTheBarsGo) {
    world.setOwnerBehaviour(owner, sim::OwnerBehaviour::refusesDrop);
    answerAlerts();
    drop(Section::visible, cached(items.at("c")), MoveDestination::leftOfItem(cached(items.at("a"))));
    runMoves();

    const auto lines = paddingLines.sinceLastLook();
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines.front(), StartsWith("ERROR Error moving menu bar item: "));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_THAT(alerts.front().informative, HasSubstr("Review the report before sharing it."));
    EXPECT_THAT(alertButtons.front(), ElementsAre("OK", "Save Diagnostic Report\u2026"));
    EXPECT_FALSE(manager.moves().lastUserMoveOperationTimestamp().get());
    EXPECT_FALSE(bar(Section::visible).isStabilizing());
    EXPECT_FALSE(isFrozen(Section::visible));
}

// A move whose checks cannot finish (every cache pass steps aside while the person drags in the menu bar) is
// ended by its watchdog 45 s after it began: its task cancelled, the generation raised and the bar let go; the
// move then touches nothing more.
TEST_F(LayoutBarMoveTest, AMoveStillRunningAfterFortyFiveSecondsIsEndedByItsWatchdog) {
    managers->isDraggingMenuBarItem.set(true);
    drop(Section::visible, cached(items.at("c")), MoveDestination::leftOfItem(cached(items.at("a"))));
    LayoutBarPaddingView& visible = bar(Section::visible);
    runMoves(std::chrono::seconds(44));
    EXPECT_TRUE(visible.isStabilizing());
    EXPECT_TRUE(isFrozen(Section::visible));
    runMoves(std::chrono::seconds(2));
    EXPECT_FALSE(visible.isStabilizing());
    EXPECT_EQ(visible.stabilizationGeneration(), 2);
    EXPECT_FALSE(isFrozen(Section::visible));
    managers->isDraggingMenuBarItem.set(false);
    runMoves();
    EXPECT_FALSE(manager.moves().lastUserMoveOperationTimestamp().get());
    EXPECT_EQ(visible.stabilizationGeneration(), 2);
    EXPECT_THAT(alerts, IsEmpty());
}

// A group move still confirming its placement when its watchdog fires (6 s a member and 1 s) is ended by it;
// whatever the group move does afterwards leaves the stabilisation of a move started after it alone.
TEST_F(LayoutBarMoveTest, AGroupMoveEndedByItsWatchdogLeavesTheNextMoveAlone) {
    answerAlerts();
    managers->isDraggingMenuBarItem.set(true);
    LayoutBarPaddingView& visible = bar(Section::visible);
    visible.container().setCanSetArrangedViews(false);
    visible.beginGroupMove({cached(items.at("c")), cached(items.at("b"))},
                           MoveDestination::leftOfItem(cached(items.at("a"))), nullptr);
    EXPECT_EQ(visible.stabilizationGeneration(), 1);
    runMoves(std::chrono::seconds(12));
    EXPECT_TRUE(visible.isStabilizing());
    runMoves(std::chrono::seconds(2));
    EXPECT_FALSE(visible.isStabilizing());
    EXPECT_FALSE(isFrozen(Section::visible));

    drop(Section::visible, cached(items.at("a")), MoveDestination::rightOfItem(cached(items.at("b"))));
    EXPECT_EQ(visible.stabilizationGeneration(), 3);
    runMoves(std::chrono::seconds(20));
    EXPECT_TRUE(visible.isStabilizing()) << "the newer move still owns the bar";
    EXPECT_TRUE(isFrozen(Section::visible));
    managers->isDraggingMenuBarItem.set(false);
    runMoves();
    EXPECT_FALSE(visible.isStabilizing());
    EXPECT_THAT(alerts, IsEmpty());
}

// An item parked at x = -1 gets one rescue into the visible section and one retry; when the retry fails too,
// the alert names the bar's own section.
TEST_F(LayoutBarMoveTest, AParkedItemIsRescuedOnceAndAFailedRetryNamesTheVisibleSection) {
    const MenuBarItem a = cached(items.at("a"));
    const MenuBarItem c = cached(items.at("c"));
    block(items.at("a"));
    world.setOwnerBehaviour(owner, sim::OwnerBehaviour::ignoresPress);
    answerAlerts();
    drop(Section::visible, a, MoveDestination::rightOfItem(c));
    runMoves();

    const auto lines = paddingLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("ERROR " + a.logDescription() +
                                " is blocked (x=-1); attempting one rescue-and-retry before alerting"));
    EXPECT_THAT(lines, Contains(StartsWith("ERROR Rescue-and-retry failed for " + a.logDescription() + ": ")));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().message, "Couldn't move " + a.displayName(platform.workspace()) + " to the visible section.");
    EXPECT_THAT(alerts.front().informative,
                StartsWith("The item was left in the visible section so it isn't stuck offscreen. Try dragging it "
                           "again in a moment."));
    EXPECT_FALSE(isFrozen(Section::visible));
}

// The ways a drop's move ends as the person's move: it lands; its owner refuses the drop though the item stands in
// the section of the divider it was aimed at, which is all a divider target asks; or it is refused because the item
// is parked at x = -1, and lands on the retry after the item's rescue. In a single move and for a group's member.
enum class RecordedMoveEnd { landed, refusedInItsSection, parkedThenRescued };

struct RecordedMoveCase {
    const char* name;
    RecordedMoveEnd end;
    bool group;
};

class LayoutBarRecordedMoveTest : public LayoutBarMoveTest, public ::testing::WithParamInterface<RecordedMoveCase> {
protected:
    // The item as shown for a while, to go back at the re-hide to the start of the visible section, where the
    // cache places it meanwhile.
    void showTemporarily(const MenuBarItem& item) {
        manager.temporaryShows().recordShownItem(std::make_shared<TemporarilyShownItemContext>(
            item, builtIn, MoveDestination::rightOfItem(divider(Section::hidden)), std::nullopt, Section::visible));
    }
};

// Each records the move and forgets the item's temporary show, so that the re-hide does not take back what the
// person placed.
TEST_P(LayoutBarRecordedMoveTest, TheMoveIsRecordedAndTheItemsTemporaryShowForgotten) {
    const RecordedMoveCase& c = GetParam();
    std::optional<MenuBarItem> moved;
    std::optional<MoveDestination> destination;
    switch (c.end) {
        case RecordedMoveEnd::landed:
            moved = cached(items.at("c"));
            destination = MoveDestination::rightOfItem(cached(items.at("a")));
            break;
        case RecordedMoveEnd::refusedInItsSection:
            // The hidden section shown in the menu bar itself, as a person wanting to see its divider would.
            managers->menuBarManager()->section(Section::hidden)->controlItem().state.set(
                ControlItem::HidingState::showSection);
            settle();
            refreshCache();
            world.setOwnerBehaviour(owner, sim::OwnerBehaviour::refusesDrop);
            moved = cached(items.at("c"));
            destination = MoveDestination::rightOfItem(divider(Section::hidden));
            break;
        case RecordedMoveEnd::parkedThenRescued:
            block(items.at("a"));
            moved = cached(items.at("a"));
            destination = MoveDestination::leftOfItem(cached(items.at("c")));
            break;
    }
    showTemporarily(*moved);
    answerAlerts();
    if (c.group) {
        bar(Section::visible).container().setCanSetArrangedViews(false);
        bar(Section::visible).beginGroupMove({*moved, cached(items.at("b"))}, *destination, nullptr);
    } else {
        drop(Section::visible, *moved, *destination);
    }
    runMoves();

    const auto lines = paddingLines.sinceLastLook();
    if (c.end != RecordedMoveEnd::landed) {
        EXPECT_THAT(lines, Contains(c.group ? StartsWith("ERROR Group move failed on member 1/2 (")
                                            : StartsWith("ERROR Error moving menu bar item: ")));
    }
    EXPECT_TRUE(manager.moves().lastUserMoveOperationTimestamp().get());
    EXPECT_THAT(manager.temporaryShows().shownItems(), IsEmpty());
    EXPECT_THAT(alerts, IsEmpty());
    EXPECT_FALSE(bar(Section::visible).isStabilizing());
    EXPECT_FALSE(isFrozen(Section::visible));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LayoutBarRecordedMoveTest,
    ::testing::Values(RecordedMoveCase{"Landed", RecordedMoveEnd::landed, false},
                      RecordedMoveCase{"RefusedInItsSection", RecordedMoveEnd::refusedInItsSection, false},
                      RecordedMoveCase{"ParkedThenRescued", RecordedMoveEnd::parkedThenRescued, false},
                      RecordedMoveCase{"GroupMemberLanded", RecordedMoveEnd::landed, true},
                      RecordedMoveCase{"GroupMemberRefusedInItsSection", RecordedMoveEnd::refusedInItsSection, true},
                      RecordedMoveCase{"GroupMemberParkedThenRescued", RecordedMoveEnd::parkedThenRescued, true}),
    [](const ::testing::TestParamInfo<RecordedMoveCase>& info) { return std::string(info.param.name); });

// An item shown for a while from the hidden section is cached at its return place there, while it stands in the
// visible section. A drop of it in the hidden bar beside that place which its owner refuses has placed nothing:
// the person is told, nothing is recorded, and the show stays, so that the re-hide still takes the item back.
TEST_F(LayoutBarMoveTest, ARefusedDropBesideTheReturnPlaceOfATemporarilyShownItemIsAFailure) {
    managers->menuBarManager()->section(Section::hidden)->controlItem().state.set(ControlItem::HidingState::showSection);
    settle();
    refreshCache();
    const auto hiddenItems = manager.itemCache.get().items(Section::hidden);
    const auto neighbour = std::ranges::find_if(hiddenItems, [](const MenuBarItem& item) { return !item.tag.isControlItem(); });
    ASSERT_NE(neighbour, hiddenItems.end());
    const MenuBarItem moved = cached(items.at("c"));
    const MoveDestination returnPlace = MoveDestination::leftOfItem(*neighbour);
    manager.temporaryShows().recordShownItem(std::make_shared<TemporarilyShownItemContext>(
        moved, builtIn, returnPlace, std::nullopt, Section::hidden));
    refreshCache();
    ASSERT_EQ(cachedTitles(Section::hidden).at(static_cast<std::size_t>(neighbour - hiddenItems.begin())), "c")
        << "cached at its return place";
    world.setOwnerBehaviour(owner, sim::OwnerBehaviour::refusesDrop);
    answerAlerts();
    for (const bool group : {false, true}) {
        const std::size_t alertsBefore = alerts.size();
        if (group) {
            bar(Section::hidden).container().setCanSetArrangedViews(false);
            bar(Section::hidden).beginGroupMove({moved, cached(items.at("b"))}, returnPlace, nullptr);
        } else {
            drop(Section::hidden, moved, returnPlace);
        }
        runMoves();

        const auto lines = paddingLines.sinceLastLook();
        EXPECT_THAT(lines, Not(Contains(HasSubstr("reached intended position")))) << group;
        EXPECT_GT(alerts.size(), alertsBefore) << group;
        EXPECT_FALSE(manager.moves().lastUserMoveOperationTimestamp().get()) << group;
        EXPECT_EQ(manager.temporaryShows().shownItems().size(), 1u) << group;
        EXPECT_FALSE(isFrozen(Section::hidden)) << group;
    }
}

// A move put off because a menu of an item stayed open says so and ends quietly: nothing recorded, no alert, the
// bars let go.
class LayoutBarDeferredMoveTest : public LayoutBarMoveTest {
protected:
    // A menu of the application's under the pointer, as the person leaves it open.
    void openMenu() {
        const Rect below = frameOf(items.at("a"));
        const Rect menu = makeRect(below.minX(), below.maxY(), 200, 200);
        {
            std::lock_guard lock(world.mutex());
            world.openWindow(owner, "", menu, {.level = windowLevels::popUpMenu});
        }
        platform.cursor().warp({menu.midX(), menu.midY()});
        settle();
    }
    void expectEndedQuietly(const std::vector<std::string>& before) {
        EXPECT_EQ(order(), before);
        EXPECT_FALSE(manager.moves().lastUserMoveOperationTimestamp().get());
        EXPECT_THAT(alerts, IsEmpty());
        EXPECT_FALSE(bar(Section::visible).isStabilizing());
        EXPECT_FALSE(isFrozen(Section::visible));
    }
};

TEST_F(LayoutBarDeferredMoveTest, AnOpenMenuPutsTheMoveOff) {
    const auto before = order();
    answerAlerts();
    openMenu();
    drop(Section::visible, cached(items.at("c")), MoveDestination::leftOfItem(cached(items.at("a"))));
    runMoves();
    EXPECT_THAT(paddingLines.sinceLastLook(), Contains("INFO Move deferred, a menu bar item menu was open"));
    expectEndedQuietly(before);
}

// A divider that showing its sections cannot bring onto the display (a wide item at the right end of the hidden
// section pushes it off the left edge) is looked for 40 times, 50 ms apart, after the drop's pause of 0.15 s; then
// the sections are put back and the drag refused.
TEST_F(LayoutBarMoveTest, ADividerStillOffscreenAfterFortyLooksIsRefusedAndItsSectionsPutBack) {
    advanced.enableAlwaysHiddenSection.set(true);
    settle();
    // Just left of the hidden divider.
    const double dividerPosition = *storedPosition(world.statusItemWithWindow(dividerWindow(Section::hidden))->id);
    addItem(owner, "wide", dividerPosition + 0.01, 1000);
    settle();
    refreshCache();
    const MenuBarItem alwaysHiddenDivider = divider(Section::alwaysHidden);
    ASSERT_LT(reader.bridging().cgsGetScreenRectForWindow(alwaysHiddenDivider.windowID)->minX(), 0);
    const auto before = order();
    MenuBarManager& menuBar = *managers->menuBarManager();
    const auto hiddenShown = [&] {
        return menuBar.section(Section::hidden)->controlItem().state.get() == ControlItem::HidingState::showSection;
    };
    answerAlerts();
    drop(Section::alwaysHidden, cached(items.at("b")), MoveDestination::leftOfItem(alwaysHiddenDivider));
    advanceAwaitingItemService(time, loop, reader.itemService(), std::chrono::milliseconds(2140));
    EXPECT_TRUE(hiddenShown()) << "the last look is due at 2.15 s";
    EXPECT_THAT(paddingLines.sinceLastLook(),
                ElementsAre("INFO Revealing hidden section + always-hidden section to bring the always-hidden section "
                            "divider onscreen for the editor drag"));
    advanceAwaitingItemService(time, loop, reader.itemService(), std::chrono::milliseconds(20));
    EXPECT_FALSE(hiddenShown());
    runMoves();

    const auto lines = paddingLines.sinceLastLook();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "ERROR The always-hidden section divider did not come onscreen after revealing; refusing the drag");
    EXPECT_THAT(lines[1], StartsWith("ERROR Skipping drag of " + cached(items.at("b")).logDescription() + ": destination divider "));
    EXPECT_THAT(alerts, ElementsAre(ShownAlert{"Couldn't move " + cached(items.at("b")).displayName(platform.workspace()) + " right now.",
                                               "The Always-Hidden section is collapsed, so its divider is offscreen. Open "
                                               "the section and try dragging the item again."}));
    EXPECT_EQ(order(), before);
    for (const Section section : {Section::hidden, Section::alwaysHidden}) {
        EXPECT_EQ(menuBar.section(section)->controlItem().state.get(), ControlItem::HidingState::hideSection);
    }
    EXPECT_FALSE(bar(Section::alwaysHidden).isStabilizing());
    EXPECT_FALSE(isFrozen(Section::alwaysHidden));
}

TEST(LayoutBarDropPositionTest, AnItemReachedItsPlaceBesideItsTargetOrAnywhereBesideADivider) {
    const auto item = [](WindowID window, MenuBarItemTag tag) {
        MenuBarItem made = itemWithTag(std::move(tag));
        made.windowID = window;
        return made;
    };
    const auto appTag = [](std::string title) {
        return MenuBarItemTag{MenuBarItemTag::Namespace::string("com.example.app"), std::move(title), std::nullopt, 0};
    };
    const MenuBarItem a = item(1, appTag("A"));
    const MenuBarItem t = item(2, appTag("T"));
    const MenuBarItem x = item(3, appTag("X"));
    const MenuBarItem divider = item(4, MenuBarItemTag::hiddenControlItem());
    // The same item under a window made anew is found by its tag.
    const MenuBarItem xAgain = item(30, appTag("X"));
    const std::vector<MenuBarItem> list = {a, t, x};
    struct Case {
        MenuBarItem moved;
        MoveDestination destination;
        bool reached;
    };
    const std::vector<Case> cases = {
        {x, MoveDestination::rightOfItem(t), true},   {a, MoveDestination::leftOfItem(t), true},
        {a, MoveDestination::rightOfItem(t), false},  {x, MoveDestination::leftOfItem(t), false},
        {xAgain, MoveDestination::rightOfItem(t), true}, {a, MoveDestination::leftOfItem(divider), true},
        {item(9, appTag("Gone")), MoveDestination::leftOfItem(divider), false},
        {x, MoveDestination::rightOfItem(item(8, appTag("Other"))), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayoutBarPaddingView::didReachIntendedPosition(c.moved, c.destination, list), c.reached)
            << c.moved.tag.title << " " << c.destination.logString();
    }
}

TEST(LayoutBarDropPositionTest, AWindowIsOnScreenByItsLeftEdgeAtHalfItsHeight) {
    const std::vector<Rect> displays = {{{0, 0}, {1512, 982}}, {{1512, 0}, {1920, 1080}}};
    struct Case {
        std::optional<Rect> frame;
        bool onScreen;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{Rect{{-1, 0}, {30, 24}}, false},
                          Case{Rect{{-10000, 0}, {10030, 24}}, false}, Case{Rect{{1500, 0}, {30, 24}}, true},
                          Case{Rect{{3000, 0}, {30, 24}}, true}, Case{Rect{{100, 990}, {30, 24}}, false}}) {
        EXPECT_EQ(LayoutBarPaddingView::isWindowOnScreen(c.frame, displays), c.onScreen)
            << (c.frame ? c.frame->minX() : 0.0);
    }
}

}  // namespace
}  // namespace vell::test
