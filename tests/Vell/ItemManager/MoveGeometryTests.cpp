/*
 * Checks the geometry behind a menu bar move, in the order a move needs it: finding both endpoints
 * afresh, accepting their positions, computing the drop point, choosing a strategy, and judging
 * order and placement. The fixture's tests ask a real manager about simulated items or about items
 * made up with exact bounds. The MoveOrderTest cases call static functions with plain lists and
 * need no simulated Mac. Many checks sit one point either side of a limit, so the numbers depend
 * on the simulated display's width and notch.
 */
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/EnumerationFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Placement = MoveEndpointPlacement;

// Items of one application on the simulated MacBook (1512 points wide, a 190-point notch from 661 to 851), read as
// the move reads them, with an item service that names every item's owner.
class MoveGeometryTest : public EnumerationTest {
protected:
    MoveGeometryTest() { answerEveryItem(); }

    // Looks the item up by its window number in a new reading of the bar. A missing item throws
    // and so ends the test, as there is nothing sensible to return.
    MenuBarItem readItem(sim::StatusItemID id) {
        for (MenuBarItem& item : enumerate().items) {
            if (item.windowID == windowOf(id).number) return item;
        }
        throw std::runtime_error("item not read");
    }
    // Returns the kind of error with which resolving the endpoints failed. If it succeeds, the
    // failure is recorded and a kind that no test here expects is returned, so the caller's
    // comparison fails as well.
    EventError::Kind endpointsFailure(const MenuBarItem& item, const MenuBarItem& target, bool full = false) {
        try {
            finish(manager.moves().currentMoveEndpoints(item, target, builtIn, full));
        } catch (const EventError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "endpoints resolved";
        return EventError::Kind::cannotComplete;
    }
    // Makes an item with chosen bounds without adding it to the simulated bar. Parked items pass
    // false, because position and the on-screen flag are separate inputs to the checks.
    static MenuBarItem at(WindowID window, Rect bounds, bool onScreen = true) {
        MenuBarItem item = itemOfWindow(window, bounds);
        item.isOnScreen = onScreen;
        return item;
    }

    // Declaration order counts in this block: the settings supply the manager's dependencies, and
    // the application must run before its two items can be added.
    ItemManagerSettings managerSettings{loop, platform, reader, defaults};
    MenuBarItemManager manager{managerSettings.dependencies()};
    CategoryLogLines logLines{"MenuBarItemManager"};
    sim::Pid app = launch("com.example.app");
    sim::StatusItemID first = addItem(app, "first", 10);
    sim::StatusItemID second = addItem(app, "second", 20);
};

TEST_F(MoveGeometryTest, FreshEndpointsCarryTheirCurrentBoundsAndTheSnapshotTheyWereFoundIn) {
    MenuBarItem item = readItem(first);
    MenuBarItem target = readItem(second);
    // Both items get bounds that are plainly wrong, so the frames found below can only come from a
    // fresh look at the windows.
    item.bounds = makeRect(1, 2, 3, 4);
    target.bounds = makeRect(5, 6, 7, 8);
    const CurrentMoveEndpoints endpoints = finish(manager.moves().currentMoveEndpoints(item, target, builtIn, false));
    EXPECT_EQ(endpoints.source.bounds, frameOf(first));
    EXPECT_EQ(endpoints.target.bounds, frameOf(second));
    ASSERT_EQ(endpoints.snapshot.size(), 2U) << "no application state, so no dividers";
    EXPECT_EQ(endpoints.snapshot[0].windowID, item.windowID);

    const CurrentMoveEndpoints full = finish(manager.moves().currentMoveEndpoints(item, target, builtIn, true));
    EXPECT_EQ(full.source, endpoints.source);
    EXPECT_GE(full.snapshot.size(), 2U);
}

TEST_F(MoveGeometryTest, EndpointsThatAreGoneOrRecycledMapToTheirErrors) {
    const MenuBarItem item = readItem(first);
    const MenuBarItem target = readItem(second);
    // Each copy differs from the real item in a single field, the owner, the source or the title,
    // while keeping the window number. A window number alone is thus not enough to take two items
    // for the same.
    MenuBarItem otherOwner = item;
    otherOwner.ownerPID += 1;
    MenuBarItem otherSource = target;
    otherSource.sourcePID = 12345;
    MenuBarItem otherTag = item;
    otherTag.tag.title = "renamed";
    struct Case {
        MenuBarItem item;
        MenuBarItem target;
        EventError::Kind kind;
    };
    // The error tells which end no longer matches: a changed moving item means the move is
    // superseded, a changed target means the destination is stale.
    const std::vector<Case> cases = {
        {otherOwner, target, EventError::Kind::moveSuperseded},
        {otherTag, target, EventError::Kind::moveSuperseded},
        {item, otherSource, EventError::Kind::staleDestination},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endpointsFailure(c.item, c.target), c.kind) << c.item.logDescription() << " " << c.target.logDescription();
    }
    EXPECT_EQ(endpointsFailure(item, item, true), EventError::Kind::staleDestination) << "one window for both";
    EXPECT_EQ(endpointsFailure(item, item), EventError::Kind::moveSuperseded) << "two fresh copies of one window";
    // The target goes first, so its own error can be seen while the item still exists. Once both
    // are gone, the missing item is the one reported.
    world.removeStatusItem(second);
    EXPECT_EQ(endpointsFailure(item, target), EventError::Kind::missingDestinationBounds);
    world.removeStatusItem(first);
    EXPECT_EQ(endpointsFailure(item, target), EventError::Kind::missingItemBounds);
}

TEST_F(MoveGeometryTest, TheDropPointLiesOnTheTargetsNearEdgeOnePointFurtherForADivider) {
    const MenuBarItem item = at(20, makeRect(500, 0, 30, 37));
    MenuBarItem divider = at(21, makeRect(1000, 0, 24, 37));
    divider.tag = MenuBarItemTag::hiddenControlItem();
    const MenuBarItem other = at(22, makeRect(1000, 0, 24, 37));
    const MenuBarItem parked = at(23, makeRect(-300, 4, 24, 30), false);
    struct Case {
        MoveDestination destination;
        Point drop;
    };
    // The right edge is 1000 + 24 = 1024 and the left edge 1000; a divider moves these one point
    // outward, to 1025 and 999. The parked target gives -300 + 24 = -276 across and its middle
    // height, 4 + 30 / 2 = 19, while the targets on the bar give a height of 0.
    const std::vector<Case> cases = {
        {MoveDestination::rightOfItem(other), {1024, 0}},
        {MoveDestination::rightOfItem(divider), {1025, 0}},
        {MoveDestination::leftOfItem(divider), {999, 0}},
        {MoveDestination::leftOfItem(other), {1000, 0}},
        {MoveDestination::rightOfItem(parked), {-276, 19}},
    };
    for (const Case& c : cases) {
        // Start and end are the same point, so the press already happens at the destination and
        // not at the item's old place.
        const auto [start, end] = manager.moves().movePoints(item, c.destination, builtIn, item.bounds, c.destination.item.bounds);
        EXPECT_EQ(start, c.drop) << c.destination.logString();
        EXPECT_EQ(end, c.drop) << c.destination.logString();
    }
    // Throws away the lines of the cases above, so that exactly one line is left to compare.
    logLines.sinceLastLook();
    manager.moves().movePoints(item, MoveDestination::rightOfItem(other), builtIn, item.bounds, other.bounds);
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG Move points: startX=1024.0 endX=1024.0 startY=0.0 targetMinX=1000.0 itemMinX=500.0 "
                            "targetTag=" + other.tag.description() + " itemTag=" + item.tag.description() +
                            " display=" + std::to_string(builtIn)));
}

TEST_F(MoveGeometryTest, TheStrategyKeepsClearOfTheNotchAndTheDisplaysEdges) {
    // Takes the item's middle instead of its left edge, as that is the point the limits are tested
    // against. A width of 20 puts the left edge 10 points before it.
    const auto strategy = [&](double itemMidX, double endX, Placement source = Placement::onDisplay,
                              Placement target = Placement::onDisplay) {
        const MenuBarItem item = at(20, makeRect(itemMidX - 10, 0, 20, 37));
        return manager.moves().chooseMoveStrategy(item, source, target, builtIn, item.bounds, endX);
    };
    EXPECT_EQ(strategy(1200, 1000), MoveStrategy::teleport);
    // An end at 5000 lies far outside the display, yet with a parked source the move isn't
    // refused: a parked endpoint decides the strategy before the limits are applied.
    EXPECT_EQ(strategy(1200, 5000, Placement::offscreen), MoveStrategy::parkedTeleport);
    EXPECT_EQ(strategy(1200, 1000, Placement::onDisplay, Placement::offscreen), MoveStrategy::parkedTeleport);
    EXPECT_EQ(strategy(1200, 1513), MoveStrategy::unsafePath);
    EXPECT_EQ(strategy(1200, 1512), MoveStrategy::teleport) << "the display's edge is inside";
    EXPECT_EQ(strategy(-1, 1000), MoveStrategy::unsafePath);
    // The refused zone reaches two points beyond the notch on both sides, 661 - 2 = 659 and 851 +
    // 2 = 853, and includes its ends. That is why 658 and 854 are accepted.
    EXPECT_EQ(strategy(1200, 659), MoveStrategy::unsafePath) << "the zone's left end";
    EXPECT_EQ(strategy(1200, 853), MoveStrategy::unsafePath) << "the zone's right end";
    // The starting point must keep clear of the zone too, not just the end.
    EXPECT_EQ(strategy(853, 1200), MoveStrategy::unsafePath);
    // Start and end lie on different sides of the notch here and in the next check, which selects
    // the crossing strategy; in the last one both lie to its right.
    EXPECT_EQ(strategy(1200, 658), MoveStrategy::crossNotchTeleport);
    EXPECT_EQ(strategy(400, 854), MoveStrategy::crossNotchTeleport);
    EXPECT_EQ(strategy(854, 1200), MoveStrategy::teleport);
}

TEST_F(MoveGeometryTest, FaithfulDragsAreForTheSettingAndUnaddressableSlotsButNeverForDividers) {
    const auto strategy = [&](const MenuBarItem& item) {
        // The middle at 1200 and the end at 1000 both lie right of the notch and inside the
        // display. Geometry alone would give a plain teleport, so any other answer comes from the
        // item or the setting.
        return manager.moves().chooseMoveStrategy(item, Placement::onDisplay, Placement::onDisplay, builtIn,
                                          makeRect(1190, 0, 20, 37), 1000);
    };
    MenuBarItem slot = itemWithTag({MenuBarItemTag::Namespace::controlCenter(), "Item-3", 30, 0}, std::nullopt);
    MenuBarItem resolvedSlot = slot;
    // The same slot with a known source can be addressed, so it no longer needs the drag.
    resolvedSlot.sourcePID = 42;
    MenuBarItem divider = itemOfWindow(31);
    divider.tag = MenuBarItemTag::hiddenControlItem();
    EXPECT_EQ(strategy(slot), MoveStrategy::faithfulDrag);
    EXPECT_EQ(strategy(resolvedSlot), MoveStrategy::teleport);
    EXPECT_EQ(strategy(itemOfWindow(32)), MoveStrategy::teleport);

    // Only a real boolean true turns the setting on; the text "yes" and the number 1 count as off.
    // The divider is tried with every value, since it must stay with the teleport even when the
    // setting is on.
    for (const auto& [value, faithful] : std::vector<std::pair<PlistValue, bool>>{
             {PlistValue(true), true}, {PlistValue(false), false}, {PlistValue(std::string("yes")), false},
             {PlistValue(std::int64_t{1}), false}}) {
        defaults.set("faithfulDragMoves", value);
        EXPECT_EQ(strategy(itemOfWindow(32)), faithful ? MoveStrategy::faithfulDrag : MoveStrategy::teleport);
        EXPECT_EQ(strategy(divider), MoveStrategy::teleport);
    }
}

TEST_F(MoveGeometryTest, EndpointsLieOnTheDisplayOrParkedLeftOfTheDividers) {
    const MenuBarItem onBar = at(20, makeRect(1200, 0, 20, 37));
    const MenuBarItem parked = at(21, makeRect(-60, 0, 20, 37), false);
    // The same item is used twice: accepted at x = 100 when a divider at 400 is among the anchors,
    // and refused further down when there are none.
    const MenuBarItem parkedRightOfLimit = at(22, makeRect(100, 0, 20, 37), false);
    // Its x would fit the parked band, but y = 100 puts it below the bar, so it shows that the
    // height is checked as well.
    const MenuBarItem belowBar = at(23, makeRect(-60, 100, 20, 37), false);
    const std::vector<MenuBarItem> noAnchors;
    EXPECT_EQ(manager.moves().validateMoveGeometry(onBar, parked, noAnchors, builtIn),
              std::pair(Placement::onDisplay, Placement::offscreen));
    MenuBarItem divider = at(24, makeRect(400, 0, 24, 37));
    divider.tag = MenuBarItemTag::hiddenControlItem();
    EXPECT_EQ(manager.moves().validateMoveGeometry(parkedRightOfLimit, onBar, {divider}, builtIn),
              std::pair(Placement::offscreen, Placement::onDisplay))
        << "the divider moves the band's right limit";
    // x = 700 falls within the notch's span from 661 to 851. The item is off screen and right of
    // the divider, so the band left of the divider can't be what admits it.
    const MenuBarItem besideNotch = at(25, makeRect(700, 0, 20, 37), false);
    EXPECT_EQ(manager.moves().validateMoveGeometry(besideNotch, onBar, {divider}, builtIn),
              std::pair(Placement::offscreen, Placement::onDisplay))
        << "hidden by the system beside the notch, right of the divider";
    logLines.sinceLastLook();
    for (const auto& [source, target] : std::vector<std::pair<MenuBarItem, MenuBarItem>>{
             {onBar, parkedRightOfLimit}, {belowBar, onBar}}) {
        try {
            manager.moves().validateMoveGeometry(source, target, noAnchors, builtIn);
            ADD_FAILURE() << "accepted";
        } catch (const EventError& error) {
            // The error names the moving item in both cases, whereas the log line names the
            // endpoint that was refused. In the first pair that is the target, in the second the
            // source.
            EXPECT_EQ(error.kind(), EventError::Kind::staleDestination);
            EXPECT_EQ(error.item()->windowID, source.windowID) << "the moving item, whichever endpoint failed";
        }
        const MenuBarItem& rejected = source.windowID == belowBar.windowID ? source : target;
        EXPECT_THAT(logLines.sinceLastLook(),
                    ElementsAre("ERROR Move rejected stale or cross-display endpoint geometry for <" +
                                rejected.tag.description() + " (windowID: " + std::to_string(rejected.windowID) +
                                ")>"));
    }
}

TEST_F(MoveGeometryTest, AnEndpointOnAnotherDisplayIsRejectedEvenInTheBand) {
    const DisplayID external = world.attachDisplay(plainDisplay(1000));
    // The position is read from the window server, so the item lands on the external display
    // wherever that was attached.
    const Rect externalBounds = bridging.windowServer().displayBounds(external);
    const MenuBarItem elsewhere = at(20, makeRect(externalBounds.minX() + 100, 0, 20, 37));
    EXPECT_THROW(manager.moves().validateMoveGeometry(elsewhere, at(21, makeRect(1200, 0, 20, 37)), {}, builtIn), EventError);
}

TEST(MoveOrderTest, OrderIndicesRefuseEveryDoubt) {
    // The list is deliberately out of order. Positions count from the left by x, so windows 1, 2
    // and 3 stand at 0, 1 and 2, and asking for 3 and 1 gives 2 and 0 instead of their places in
    // the list.
    const std::vector<MenuBarItem> bar = {itemOfWindow(3, makeRect(300, 0, 20, 20)), itemOfWindow(1, makeRect(100, 0, 20, 20)),
                                          itemOfWindow(2, makeRect(200, 0, 20, 20))};
    using Indices = std::optional<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(MoveEngine::snapshotOrderIndices(bar, 3, 1), Indices(std::pair(2, 0)));
    // No answer is given when both windows are the same, when the list is empty, when a window
    // isn't in it, or when one appears twice.
    EXPECT_EQ(MoveEngine::snapshotOrderIndices(bar, 2, 2), std::nullopt);
    EXPECT_EQ(MoveEngine::snapshotOrderIndices({}, 2, 3), std::nullopt);
    EXPECT_EQ(MoveEngine::snapshotOrderIndices(bar, 2, 9), std::nullopt);
    auto duplicated = bar;
    duplicated.push_back(itemOfWindow(2, makeRect(400, 0, 20, 20)));
    EXPECT_EQ(MoveEngine::snapshotOrderIndices(duplicated, 2, 3), std::nullopt);
    // The extra item shares its left edge with window 1 at 100 or window 2 at 200. Its different y
    // doesn't settle the order: a tie with either of the two is enough to refuse.
    for (const WindowID tiedWith : {1u, 2u}) {
        auto tied = bar;
        tied.push_back(itemOfWindow(9, makeRect(tiedWith * 100.0, 5, 20, 20)));
        EXPECT_EQ(MoveEngine::snapshotOrderIndices(tied, 1, 2), std::nullopt) << tiedWith;
    }
}

// A blocked item sits at x = -1 right of a collapsed hidden divider, but stands beside nothing: neither the item
// itself nor another one parked there counts in the order.
TEST(MoveOrderTest, ItemsParkedAtMinusOneStandBesideNothing) {
    // The divider's right edge is -8671 + 10000 = 1329, exactly where the landed item starts. By
    // left edges the parked item at -1 would come between them, so the landed item counts as next
    // to the divider only if the parked one is skipped.
    const MenuBarItem divider = itemOfWindow(1, makeRect(-8671, 0, 10000, 24));
    const MenuBarItem parked = itemOfWindow(2, makeRect(-1, 0, 20, 24));
    const MenuBarItem landed = itemOfWindow(3, makeRect(1329, 0, 20, 24));
    const auto rightOfDivider = MoveDestination::rightOfItem(divider);
    const std::vector<MenuBarItem> bar = {divider, parked, landed};
    EXPECT_TRUE(MoveEngine::isInPlace({landed, divider, bar}, rightOfDivider)) << "another parked item";
    EXPECT_FALSE(MoveEngine::isInPlace({parked, divider, bar}, rightOfDivider)) << "the parked item itself";
}

TEST(MoveOrderTest, ADestinationIsClearUnlessARectangleHoldsItsLeftEdgeAtItsMiddle) {
    // The point tested is the target's left edge at half its height, here (100, 10).
    const auto destination = MoveDestination::leftOfItem(itemOfWindow(1, makeRect(100, 0, 20, 20)));
    EXPECT_TRUE(MoveEngine::isDestinationClear({}, destination));
    // Spans 90 to 110 across and 5 to 15 down, so the point lies inside it.
    const std::vector<Rect> covering = {makeRect(90, 5, 20, 10)};
    EXPECT_FALSE(MoveEngine::isDestinationClear(covering, destination));
    // Both just miss the point: the first ends at x = 100, and a right edge doesn't count as
    // inside, while the second starts at y = 11, one point below.
    const std::vector<Rect> aside = {makeRect(0, 0, 100, 20), makeRect(100, 11, 5, 5)};
    EXPECT_TRUE(MoveEngine::isDestinationClear(aside, destination));
}

}  // namespace
}  // namespace vell::test
