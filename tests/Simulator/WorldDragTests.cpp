/*
 * Drives the simulated menu bar by mouse: Command-drags that reorder status items, clicks that
 * open their menus, and owners that take events late or not at all. The fixture lays out five
 * items on a plain display; a test posts a press, lets the world settle, posts the release, then
 * reads the order, the placement and the stored position. Lifting an item shifts its neighbours,
 * so a target's frame depends on when it is read. The last test leaves the bar aside and checks
 * how a fault plan chooses the calls it strikes.
 */
#include "Simulator/Protocol/StatusItemKey.h"
#include "tests/Simulator/WorldFixture.h"

#include <gmock/gmock.h>

namespace vell::sim::test {
namespace {

using ::testing::ElementsAre;

// A higher stored position stands further left, so 40, 30, 20 and 10 read d, c, b, a. The clock
// has no position, cannot be moved and keeps the right end. Alternating owners give neighbouring
// items different processes.
class WorldDragTest : public WorldTest {
protected:
    DisplayID display = world.attachDisplay(plainDisplay());
    Pid alpha = launch("com.example.alpha");
    Pid beta = launch("com.example.beta");
    Pid system = launch("com.apple.controlcenter");
    StatusItemID clock = addItem(system, "clock", std::nullopt, 60, /*movable=*/false);
    StatusItemID a = addItem(alpha, "a", 10);
    StatusItemID b = addItem(beta, "b", 20);
    StatusItemID c = addItem(alpha, "c", 30);
    StatusItemID d = addItem(beta, "d", 40);

    // A fatal failure here keeps the test body from running, so no test goes on from a bar in
    // another order than the one its expectations assume.
    void SetUp() override { ASSERT_THAT(barOrder(display), ElementsAre("d", "c", "b", "a", "clock")); }

    // Finds an item by its autosave name, as the parameter table can hold names but not ids that
    // exist once a world is set up. Returns 0 when no item has the name.
    StatusItemID itemNamed(const std::string& name) const {
        for (const StatusItem& item : world.statusItems()) {
            if (item.autosaveName == name) return item.id;
        }
        return 0;
    }
    // One point beyond the edge, at the top of the bar. The point usually lies on the neighbouring
    // item, so a drop there means the gap between the two.
    Point rightOf(StatusItemID item) const { return {frameOf(item).maxX() + 1, frameOf(item).minY()}; }
    Point leftOf(StatusItemID item) const { return {frameOf(item).minX() - 1, frameOf(item).minY()}; }
};

enum class Side { left, right, onto };

struct DragCase {
    const char* name;
    const char* moving;
    const char* target;
    Side side;
    std::vector<std::string> expectedOrder;
    double expectedPosition;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
    // otherwise dump the bytes of the struct.
    friend void PrintTo(const DragCase& dragCase, std::ostream* out) { *out << dragCase.name; }
};

class CommandDragTest : public WorldDragTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(CommandDragTest, MovesTheItemBesideTheTargetAndRewritesItsStoredPosition) {
    const DragCase& dragCase = GetParam();
    const StatusItemID moving = itemNamed(dragCase.moving);
    const StatusItemID target = itemNamed(dragCase.target);

    // The destination is passed as a function, so the target's frame is read when commandDrag asks
    // for it. A point worked out before the press could be out of date once the lifted item's
    // neighbours have moved.
    commandDrag(moving, [&] {
        const Rect frame = frameOf(target);
        return dragCase.side == Side::left    ? leftOf(target)
               : dragCase.side == Side::right ? rightOf(target)
                                              : Point{frame.midX(), frame.midY()};
    });

    EXPECT_THAT(barOrder(display), ::testing::ElementsAreArray(dragCase.expectedOrder));
    EXPECT_EQ(storedPosition(moving), dragCase.expectedPosition);
    EXPECT_EQ(world.statusItem(moving)->placement, ItemPlacement::inBar);
    EXPECT_TRUE(windowOf(moving).onScreen);
}

// Between two items the new position is the midpoint of theirs: right of c means between 30 and
// 20, so 25; left of c means between 40 and 30, so 35. At the left end it is one more than the
// highest, 40 + 1 = 41; beside the fixed items it is one less than the lowest, 10 - 1 = 9. The
// case names become part of the test names, which is why they have no spaces.
INSTANTIATE_TEST_SUITE_P(
    Moves, CommandDragTest,
    ::testing::Values(
        DragCase{"LeftwardToTheRightOfAnother", "a", "c", Side::right, {"d", "c", "a", "b", "clock"}, 25},
        DragCase{"LeftwardToTheLeftOfAnother", "a", "c", Side::left, {"d", "a", "c", "b", "clock"}, 35},
        DragCase{"RightwardToTheLeftOfAnother", "d", "b", Side::left, {"c", "d", "b", "a", "clock"}, 25},
        DragCase{"RightwardToTheRightOfAnother", "d", "b", Side::right, {"c", "b", "d", "a", "clock"}, 15},
        DragCase{"ToTheLeftEnd", "b", "d", Side::left, {"b", "d", "c", "a", "clock"}, 41},
        DragCase{"OntoTheFixedItemsLandsLeftOfThem", "c", "clock", Side::onto, {"d", "b", "a", "c", "clock"}, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldDragTest, APressNamingTheItemWindowLiftsItWhereverThePointerIs) {
    // A synthetic press carries the item's window in its fields; it lands at the destination, as a teleport.
    const Point drop = rightOf(c);
    const Rect cBefore = frameOf(c);
    Event press = Event::mouse(EventType::leftMouseDown, drop, MouseButton::left);
    press.setFlags(EventFlags::command);
    press.setIntegerField(EventField::windowServerWindowNumber, windowOf(a).number);
    // Posted to alpha, the process that owns `a`. The pointer is beside c, so the window number in
    // the event is what selects the item.
    world.post(press, TapLocation::process(alpha));
    settle();

    EXPECT_EQ(world.statusItem(a)->placement, ItemPlacement::held);
    EXPECT_DOUBLE_EQ(frameOf(a).minX(), -1) << "a held item waits at x = -1";
    EXPECT_FALSE(windowOf(a).onScreen);
    // Waiting at x = -1, the held item reads as the leftmost one until it is dropped.
    EXPECT_THAT(barOrder(display), ElementsAre("a", "d", "c", "b", "clock"));
    EXPECT_DOUBLE_EQ(frameOf(b).maxX(), frameOf(clock).minX()) << "the others close the gap";
    // b has moved right into the gap that `a` left, and the room opened for `a` takes b's old
    // place. The two shifts cancel out for c, which stays where it was.
    EXPECT_EQ(frameOf(c), cBefore) << "and open the item's room under the pointer, right of c";

    // The release names no window and has no Command flag: the item is already held, and the point
    // alone decides where it lands.
    world.post(Event::mouse(EventType::leftMouseUp, drop, MouseButton::left), TapLocation::process(alpha));
    settle();
    EXPECT_THAT(barOrder(display), ElementsAre("d", "c", "a", "b", "clock"));
}

// The person's drag: the bar makes way where the pointer holds the item, which is drawn under the pointer in
// front of the others, and neither while it is off the bar.
TEST_F(WorldDragTest, TheBarMakesRoomWhereTheDragHoldsTheItem) {
    const Rect aBefore = frameOf(a);
    const Rect cBefore = frameOf(c);
    const Rect dBefore = frameOf(d);
    // Read before the press and used as a fixed point throughout. Asking again during the drag
    // would give another place, because b itself moves.
    const Point rightOfB = rightOf(b);
    // Each event names d's window and goes to beta, its owner. Command is left off the release,
    // and settling after each step lets the bar react before the next one.
    const auto hand = [&](EventType type, Point at) {
        Event event = Event::mouse(type, at, MouseButton::left);
        if (type != EventType::leftMouseUp) event.setFlags(EventFlags::command);
        event.setIntegerField(EventField::windowServerWindowNumber, windowOf(d).number);
        world.post(event, TapLocation::process(beta));
        settle();
    };

    hand(EventType::leftMouseDown, {dBefore.midX(), dBefore.midY()});
    EXPECT_EQ(frameOf(c), cBefore) << "picked up where it stands, its room stays there";
    EXPECT_FALSE(windowOf(d).onScreen) << "and it waits off screen until it is dragged";
    hand(EventType::leftMouseDragged, rightOfB);
    // d was the leftmost item. With its room now right of b, the remaining items start where d
    // used to start.
    EXPECT_DOUBLE_EQ(frameOf(c).minX(), dBefore.minX()) << "c and b make way right of b";
    EXPECT_EQ(frameOf(a), aBefore);
    EXPECT_TRUE(windowOf(d).onScreen);
    EXPECT_DOUBLE_EQ(frameOf(d).midX(), rightOfB.x);
    EXPECT_EQ(world.windows().windowAt(rightOfB), &windowOf(d)) << "the dragged item is under the pointer";
    hand(EventType::leftMouseDragged, {500, 300});
    EXPECT_EQ(frameOf(c), cBefore) << "below the bar the room closes";
    EXPECT_FALSE(windowOf(d).onScreen);
    // Comes straight from a point below the bar, where no room was open: the release point decides
    // the place, not the last drag.
    hand(EventType::leftMouseUp, rightOfB);
    EXPECT_THAT(barOrder(display), ElementsAre("c", "b", "d", "a", "clock"));
}

TEST_F(WorldDragTest, AReleaseOffTheBarLeavesTheItemBlockedUntilItIsMovedAgain) {
    commandDrag(a, {500, 300});

    // Blocked differs from held: the drag is over, the item is just not in the bar. It still waits
    // at x = -1, and the next Command-drag can pick it up from there.
    EXPECT_EQ(world.statusItem(a)->placement, ItemPlacement::blocked);
    EXPECT_DOUBLE_EQ(frameOf(a).minX(), -1);
    EXPECT_EQ(storedPosition(a), 10) << "a failed drop rewrites nothing";

    commandDrag(a, {-10001, 5});  // beyond the bar's off-screen extent
    EXPECT_EQ(world.statusItem(a)->placement, ItemPlacement::blocked);

    commandDrag(a, [&] { return rightOf(b); });
    EXPECT_THAT(barOrder(display), ElementsAre("d", "c", "b", "a", "clock"));
    EXPECT_EQ(world.statusItem(a)->placement, ItemPlacement::inBar);
}

// A drag of the pointer that names no window: a Command-press on the item picks it up, a plain press does not.
TEST_F(WorldDragTest, ThePointersCommandDragFromAnItemMovesItAndAPlainOneLeavesTheBarAlone) {
    const Rect frame = frameOf(d);
    world.dragPointer({frame.midX(), frame.midY()}, rightOf(b), 3, {});
    // The hand moves by the simulated clock, so without this advance the drag would not have
    // finished. Four moments are enough for the three steps asked for here.
    time.advance(4 * World::kHandMoment);
    settle();
    EXPECT_THAT(barOrder(display), ElementsAre("d", "c", "b", "a", "clock"));

    // The frame read at the start still holds, since the plain drag changed nothing. With Command
    // held, d lands between b at 20 and `a` at 10, hence 15.
    world.dragPointer({frame.midX(), frame.midY()}, rightOf(b), 3, EventFlags::command);
    EXPECT_FALSE(world.isInputSettled()) << "the hand is still on its way";
    time.advance(4 * World::kHandMoment);
    settle();
    EXPECT_TRUE(world.isInputSettled());
    EXPECT_THAT(barOrder(display), ElementsAre("c", "b", "d", "a", "clock"));
    EXPECT_EQ(storedPosition(d), 15);
}

// The person drops it on the desktop: the item leaves the bar as if its owner had hidden it, and its owner is told.
TEST_F(WorldDragTest, ThePersonsDragOffTheBarTakesTheItemOutAndTellsItsOwner) {
    std::vector<nlohmann::json> told;
    world.observe([&](const WorldNotification& note) {
        if (note.name == notifications::statusItemVisibilityDidChange) told.push_back(note.info);
    });
    world.commandDragOffBar(a);
    time.advance(2 * World::kHandMoment);
    settle();

    EXPECT_FALSE(world.statusItem(a)->visible);
    EXPECT_FALSE(windowOf(a).onScreen);
    // The removal is also written to the owner's defaults, as a flag beside the stored position.
    EXPECT_EQ(world.defaults().statusItemFlag("com.example.alpha", kVisibleKey, "a"), false);
    EXPECT_EQ(storedPosition(a), 10) << "its place is kept for when it is shown again";
    EXPECT_THAT(told, ElementsAre(nlohmann::json{{"item", a}, {"visible", false}}));

    // The kept position of 10 puts the item back at its old place, and the owner is told of the
    // return just as it was of the removal.
    world.setVisible(a, true);
    EXPECT_THAT(barOrder(display), ElementsAre("d", "c", "b", "a", "clock"));
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(WorldDragTest, AReleaseOnTheOffScreenPartOfTheBarLandsThere) {
    // A length of 10000 on a bar 1000 points wide pushes c and d far past the left edge, but not
    // past the extent beyond which a drop is refused. The midpoint rule holds out there too: 25,
    // between 30 and 20.
    world.setLength(b, 10000);
    ASSERT_FALSE(windowOf(c).onScreen);

    commandDrag(d, [&] { return rightOf(c); });

    EXPECT_THAT(barOrder(display), ElementsAre("c", "d", "b", "a", "clock"));
    EXPECT_EQ(storedPosition(d), 25);
    EXPECT_FALSE(windowOf(d).onScreen);
}

TEST_F(WorldDragTest, NeighboursWithoutRoomBetweenTheirPositionsGetEveryPositionRewritten) {
    // With b and `a` both at 10 there is no number between them for d. Numbering starts again from
    // the right end: 0 for `a`, then 1, 2 and 3 going left.
    world.setDefault("com.example.beta", "NSStatusItem Preferred Position b", 10);  // ties with a

    commandDrag(d, [&] { return leftOf(a); });

    EXPECT_THAT(barOrder(display), ElementsAre("c", "b", "d", "a", "clock"));
    EXPECT_EQ(storedPosition(a), 0);
    EXPECT_EQ(storedPosition(d), 1);
    EXPECT_EQ(storedPosition(b), 2);
    EXPECT_EQ(storedPosition(c), 3);
}

TEST_F(WorldDragTest, FixedItemsCannotBePickedUp) {
    const Rect before = frameOf(clock);
    // A refused lift has to leave the clock in the bar, neither held nor blocked, and its frame as
    // it was.
    commandDrag(clock, [&] { return leftOf(d); });
    EXPECT_EQ(frameOf(clock), before);
    EXPECT_EQ(world.statusItem(clock)->placement, ItemPlacement::inBar);
}

class ItemMenuTest : public WorldDragTest {
protected:
    Point centreOf(StatusItemID item) const { return {frameOf(item).midX(), frameOf(item).midY()}; }
    // The frontmost window with the menu role, or null when no menu is open.
    const Window* menuWindow() const {
        for (const WindowNumber number : world.windows().frontToBack()) {
            if (world.windows().find(number)->role == WindowRole::menu) return world.windows().find(number);
        }
        return nullptr;
    }
};

TEST_F(ItemMenuTest, AClickOpensTheItemsMenuAsAPopUpMenuWindowOfItsOwner) {
    click(centreOf(b));

    const Window* menu = menuWindow();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->owner, beta);
    EXPECT_EQ(menu->level, 101);
    EXPECT_TRUE(menu->onScreen);
    EXPECT_DOUBLE_EQ(menu->bounds.minX(), frameOf(b).minX());
    // 24 is the height of this display's menu bar, so the menu hangs directly below it, its left
    // edge in line with the item's.
    EXPECT_DOUBLE_EQ(menu->bounds.minY(), 24);
    EXPECT_EQ(world.openMenuItem(), b);
    EXPECT_EQ(world.windows().frontToBack().front(), menu->number);
}

TEST_F(ItemMenuTest, TheMenuClosesOnTheNextClick) {
    struct Case {
        const char* name;
        // A function, because the place inside the menu is not known until the menu is open. The
        // assertion before the closing click makes sure of that, as menuWindow() is dereferenced
        // here.
        std::function<Point()> where;
        std::optional<StatusItemID> menuAfter;
    };
    const std::vector<Case> cases = {
        {"elsewhere", [] { return Point{400, 400}; }, std::nullopt},
        {"on the same item", [&] { return centreOf(b); }, std::nullopt},
        {"inside the menu", [&] { return Point{menuWindow()->bounds.midX(), menuWindow()->bounds.midY()}; }, std::nullopt},
        {"on another item", [&] { return centreOf(c); }, c},
    };
    for (const auto& closing : cases) {
        SCOPED_TRACE(closing.name);
        click(centreOf(b));
        ASSERT_EQ(world.openMenuItem(), b);
        click(closing.where());
        EXPECT_EQ(world.openMenuItem(), closing.menuAfter);
        if (!closing.menuAfter) {
            EXPECT_EQ(menuWindow(), nullptr);
        }
        // Closes the menu that the last case leaves open on c, so that a round added after it also
        // starts from a bar without a menu.
        click({400, 400});
    }
}

TEST_F(ItemMenuTest, AnItemWithoutAMenuHandsThePressToItsOwner) {
    StatusItemDescription description;
    description.autosaveName = "own";
    description.length = 30;
    // Created directly from a description that asks for no menu, so a press has nothing to open
    // and goes to the owner as a notification.
    const auto own = world.createStatusItem(alpha, description);
    std::vector<WorldNotification> seen;
    world.observe([&](const WorldNotification& note) {
        if (note.name == notifications::statusItemPressed) seen.push_back(note);
    });

    click(centreOf(own), EventType::rightMouseDown);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].info["item"], own);
    EXPECT_EQ(seen[0].info["pid"], alpha);
    EXPECT_EQ(seen[0].info["button"], 1);
    EXPECT_EQ(menuWindow(), nullptr);
}

// The owner shrinks its item while the second press of a double click waits in its queue, as a divider collapses
// at the first click: that press was routed to the item's window while it still covered the point, and reaches no
// button.
TEST_F(ItemMenuTest, APressRoutedToAnItemThatShrankAwayFromThePointPressesNothing) {
    StatusItemDescription description;
    description.autosaveName = "own";
    description.length = 30;
    const auto own = world.createStatusItem(alpha, description);
    const Point onIt = centreOf(own);
    int pressed = 0;
    world.observe([&](const WorldNotification& note) { pressed += note.name == notifications::statusItemPressed; });
    world.addTap({TapLocation::localMonitor(alpha), TapPlacement::tailAppend, TapOptions::defaultFilter,
                  eventMaskBit(EventType::leftMouseDown)},
                 [&](const Event& event, TapVerdict verdict) {
                     // The item shrinks before the verdict lets the second press go on, so the
                     // press reaches a window that has already left the point. The first press has
                     // click state 1 and passes untouched.
                     if (event.integerField(EventField::mouseEventClickState) == 2) world.setLength(own, 1);
                     verdict(event);
                 });

    world.click(onIt, MouseButton::left, 2, {});
    settle();

    // Makes sure the item really shrank away from the point; if it still covered it, the count
    // below would prove nothing.
    EXPECT_FALSE(frameOf(own).contains(onIt));
    EXPECT_EQ(pressed, 1) << "the first press only";
}

}  // namespace
}  // namespace vell::sim::test

namespace vell::sim::test {
namespace {

// Each owner behaviour against one Command-drag of `a` to the right of `c`, with the press and the release each
// reaching the owner twice, as the move transport's round trips deliver them.
TEST_F(WorldDragTest, OwnersTakeTheirEventsAsTheirBehaviourSays) {
    struct Case {
        const char* name;
        OwnerBehaviour behaviour;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {"normal", OwnerBehaviour::normal, {"d", "c", "a", "b", "clock"}},
        {"ignores-press", OwnerBehaviour::ignoresPress, {"d", "c", "b", "a", "clock"}},
        {"refuses-drop", OwnerBehaviour::refusesDrop, {"d", "c", "b", "a", "clock"}},
        {"deaf", OwnerBehaviour::deaf, {"d", "c", "b", "a", "clock"}},
    };
    for (const Case& c : cases) {
        // Ties each name to its enumerator, so the table also checks the lookup by name.
        ASSERT_EQ(ownerBehaviourNamed(c.name), c.behaviour);
        world.setOwnerBehaviour(alpha, c.behaviour);
        const auto positionBefore = storedPosition(a);
        const Rect start = frameOf(a);
        Event press = Event::mouse(EventType::leftMouseDown, {start.midX(), start.midY()}, MouseButton::left);
        press.setFlags(EventFlags::command);
        press.setIntegerField(EventField::windowServerWindowNumber, windowOf(a).number);
        for (int pass = 0; pass < 2; ++pass) world.post(press, TapLocation::process(alpha));
        settle();
        // The release names c's window, the one at the destination, and not that of the dragged
        // item. `this->c` is needed because the loop variable hides the fixture's item of that
        // name.
        Event release = Event::mouse(EventType::leftMouseUp, rightOf(this->c), MouseButton::left);
        release.setIntegerField(EventField::windowServerWindowNumber, windowOf(this->c).number);
        for (int pass = 0; pass < 2; ++pass) world.post(release, TapLocation::process(alpha));
        settle();
        EXPECT_THAT(barOrder(display), ::testing::ElementsAreArray(c.order)) << c.name;
        // A move that fails must leave no trace: once everything has settled, the frame and the
        // stored position are what they were before the press.
        if (c.behaviour != OwnerBehaviour::normal) {
            EXPECT_EQ(frameOf(a), start) << c.name;
            EXPECT_EQ(storedPosition(a), positionBefore) << c.name;
        } else {
            EXPECT_NE(storedPosition(a), positionBefore);
        }
        world.setOwnerBehaviour(alpha, OwnerBehaviour::normal);
        // The normal case stores a new position for `a`. Setting it back to 10 restores the
        // starting order, on which the next case's expectations rest.
        world.setDefault("com.example.alpha", storedStatusItemKey(kPreferredPositionKey, "a"), 10);
        settle();
    }
}

TEST_F(WorldDragTest, ASlowOwnerTakesItsEventsALatenessLater) {
    world.setOwnerBehaviour(alpha, OwnerBehaviour::slow, std::chrono::milliseconds(40));
    Event press = Event::mouse(EventType::leftMouseDown, {frameOf(a).midX(), frameOf(a).midY()}, MouseButton::left);
    press.setFlags(EventFlags::command);
    world.post(press, TapLocation::process(alpha));
    const Rect start = frameOf(a);
    // One millisecond short of the lateness nothing has happened yet; the next one completes the
    // 40 and the press is taken. Both edges are checked, so an owner that is early fails as well
    // as one that is late.
    time.advance(std::chrono::milliseconds(39));
    EXPECT_EQ(frameOf(a), start);
    time.advance(std::chrono::milliseconds(1));
    EXPECT_NE(frameOf(a), start) << "lifted";
}

TEST(FaultPlanTest, AProbabilityFaultStrikesTheSameCallsForTheSameSeed) {
    const auto strikes = [](std::uint64_t seed) {
        FaultPlan plan;
        // Each call to strikes builds its own plan, so equal results can come from the seed alone
        // and not from state left by an earlier run.
        plan.arm({.call = "events.post", .kind = FaultKind::loseEvent, .probability = 0.3, .seed = seed});
        std::vector<bool> struck;
        for (int call = 0; call < 200; ++call) struck.push_back(plan.take("events.post").has_value());
        EXPECT_FALSE(plan.empty()) << "it stays armed";
        return struck;
    };
    const auto first = strikes(7);
    EXPECT_EQ(strikes(7), first);
    EXPECT_NE(strikes(8), first);
    const auto count = std::count(first.begin(), first.end(), true);
    // At 0.3 over 200 calls about 60 strikes are expected. The bounds lie 30 to either side, more
    // than four standard deviations of about 6.5, and the fixed seed gives the same count on each
    // run.
    EXPECT_GT(count, 30);
    EXPECT_LT(count, 90);
    FaultPlan never;
    never.arm({.call = "events.post", .probability = 0.0});
    EXPECT_FALSE(never.take("events.post"));
    FaultPlan counted;
    // Armed for two strikes, the fault hits the first two calls and lets the third through.
    counted.arm({.call = "events.post", .times = 2});
    EXPECT_TRUE(counted.take("events.post"));
    EXPECT_TRUE(counted.take("events.post"));
    EXPECT_FALSE(counted.take("events.post"));
}

}  // namespace
}  // namespace vell::sim::test
