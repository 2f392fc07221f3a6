/*
 * Tests the planning of a single pending entry against a snapshot of the bar. The answer is a
 * move, a skip with its reason, the promotion of a wait to its section, or the clearing of the
 * entry; nothing is moved here. The planner gets all it needs as arguments, the present time
 * included, so a test changes the fixture's bar, neighbours or entry and compares the answer. The
 * cases also pin down which question comes first: temporary show before a wait, a visible target
 * before the item's presence, and presence before a wait.
 */
#include "Vell/ItemManager/Layout/PendingLedger.h"

#include "tests/Vell/Items/MenuBarItemFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace vell::PendingLedger {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of PendingMove; elsewhere a failed comparison would not show the answer in these words.
void PrintTo(const PendingMove& answer, std::ostream* out) {
    // Indexed by the number of the skip reason, so the names have to follow the order of the
    // enum's values, and a new reason needs its name here.
    constexpr const char* kSkipReasons[] = {"activelyShown", "itemNotPresent", "waitForRelaunchActive"};
    if (const auto* move = std::get_if<PendingMove::Move>(&answer.value)) {
        const bool left = move->destination.side == MoveDestination::Side::leftOfItem;
        *out << "move " << move->item.tag.tagIdentifier() << (left ? " left of " : " right of ")
             << move->destination.item.tag.tagIdentifier();
    } else if (const auto* promote = std::get_if<PendingMove::PromoteWaitForRelaunch>(&answer.value)) {
        *out << "promote to " << rawValue(promote->section);
    } else if (const auto* skip = std::get_if<PendingMove::Skip>(&answer.value)) {
        *out << "skip " << kSkipReasons[static_cast<int>(skip->reason)];
    } else {
        *out << "clear entry";
    }
}

}  // namespace vell::PendingLedger

namespace vell {
namespace {

using namespace std::chrono_literals;
using PendingLedger::BarState;
using PendingLedger::PendingEntry;
using PendingLedger::PendingMove;
using Section = MenuBarSectionName;
using Skip = PendingMove::SkipReason;

// One day. The tests at the edge of a wait count back from the same 86400s.
constexpr Duration kRelaunchTimeout = 86400s;

// One display's bar, left to right: an item in the always-hidden section, its divider, an item in the hidden
// section, the hidden divider (its right edge at 330), and four items of the visible section.
class PendingLedgerTest : public test::MenuBarItemTest {
protected:
    // Each item is 30 wide, so its right edge is at x + 30. The instance index tells items of the
    // same title apart: with 1, the identifier of "Clock" becomes "com.example.app:Clock:1".
    MenuBarItem itemAt(const std::string& title, double x, std::int64_t instanceIndex = 0) {
        WindowInfo window = windowRecord(app, title);
        window.bounds = makeRect(x, 0, 30, 37);
        return reader.resolved(window, app, instanceIndex);
    }

    static PendingEntry inSection(const std::string& identifier, Section section) {
        return {identifier, PendingEntry::Section{section}};
    }

    // Reads the fixture's members at the time of the call, so a test has to change them before it
    // asks.
    PendingMove plan(const PendingEntry& entry) const {
        return PendingLedger::planMoves(entry, bar, returnDestinations, fallbackNeighbors, now, kRelaunchTimeout);
    }

    static PendingMove moved(const MenuBarItem& item, MoveDestination destination) {
        return PendingMove::move(item, std::move(destination));
    }

    // Members are initialised in the order of their declaration, and bar is built from these
    // items, so they have to stand above it. They also serve as the expected items in the answers.
    MenuBarItem buried = itemAt("Buried", 50);
    MenuBarItem alwaysHiddenDivider = itemAt("AlwaysHiddenDivider", 100);
    MenuBarItem tucked = itemAt("Tucked", 200);
    MenuBarItem hiddenDivider = itemAt("HiddenDivider", 300);
    MenuBarItem clock = itemAt("Clock", 600);
    MenuBarItem neighbor = itemAt("Neighbor", 700);
    MenuBarItem fallback = itemAt("Fallback", 800);
    MenuBarItem secondClock = itemAt("Clock", 900, 1);

    // The pair takes the hidden divider first, the reverse of the order on the bar. With no entry
    // in boundsForWindowID, the planner goes by the bounds the items carry themselves.
    BarState bar{.items = {buried, alwaysHiddenDivider, tucked, hiddenDivider, clock, neighbor, fallback, secondClock},
                 .controlItems = {hiddenDivider, alwaysHiddenDivider},
                 .hiddenBounds = hiddenDivider.bounds,
                 .boundsForWindowID = {},
                 .activelyShownTags = {}};
    PendingReturnDestinations returnDestinations;
    PendingLedger::FallbackNeighbors fallbackNeighbors;
    // Taken once, so that the start of a wait and the planner's present count from the same
    // instant, and a difference of one millisecond can decide a case.
    WallInstant now = time.wallNow();
};

TEST_F(PendingLedgerTest, ASectionEntryIsClearedSkippedOrMovedToItsDivider) {
    // Neighbor stands at 700, in the visible section, so without this tag its hidden entry would
    // lead to a move instead of a skip.
    bar.activelyShownTags = {"com.example.app:Neighbor"};
    bar.items.push_back(itemAt("Clock", 1000));  // a later item with the same identifier is never meant
    // An item anywhere left of the hidden divider's right edge counts as put away: the entries for
    // Buried at 50 and Tucked at 200 are cleared even when they name the other of the two hidden
    // sections. Only an item in the visible section, such as the clock at 600, is moved. An entry
    // for the visible section is cleared without the item being needed, so a missing item cannot
    // keep it alive.
    const struct {
        const char* description;
        PendingEntry entry;
        PendingMove expected;
    } cases[] = {
        {"actively shown", inSection("com.example.app:Neighbor", Section::hidden),
         PendingMove::skip(Skip::activelyShown)},
        {"actively shown, waiting for a relaunch and absent",
         {"com.example.app:Neighbor", PendingEntry::WaitForRelaunch{1, Section::hidden, std::nullopt}},
         PendingMove::skip(Skip::activelyShown)},
        {"visible section, even without an item", inSection("com.example.app:Gone", Section::visible),
         PendingMove::clearEntry()},
        {"no item", inSection("com.example.app:Gone", Section::hidden), PendingMove::skip(Skip::itemNotPresent)},
        {"already in the hidden section", inSection("com.example.app:Tucked", Section::hidden),
         PendingMove::clearEntry()},
        {"in the always-hidden section, belonging in the hidden one",
         inSection("com.example.app:Buried", Section::hidden), PendingMove::clearEntry()},
        {"in the hidden section, belonging in the always-hidden one",
         inSection("com.example.app:Tucked", Section::alwaysHidden), PendingMove::clearEntry()},
        {"visible, belonging in the hidden section", inSection("com.example.app:Clock", Section::hidden),
         moved(clock, MoveDestination::leftOfItem(hiddenDivider))},
        {"visible, belonging in the always-hidden section", inSection("com.example.app:Clock", Section::alwaysHidden),
         moved(clock, MoveDestination::leftOfItem(alwaysHiddenDivider))},
        {"an instance index names its own item", inSection("com.example.app:Clock:1", Section::hidden),
         moved(secondClock, MoveDestination::leftOfItem(hiddenDivider))},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        EXPECT_EQ(plan(testCase.entry), testCase.expected);
    }
}

TEST_F(PendingLedgerTest, AnItemStartingExactlyAtTheHiddenDividersRightEdgeIsVisible) {
    // The edge is 300 + 30 = 330, and an item's left edge is compared with it. At 330 the item is
    // visible and has to be moved; at 329.5 it counts as hidden and its entry is cleared, although
    // nearly all of it lies beyond the edge.
    const MenuBarItem atEdge = itemAt("AtEdge", hiddenDivider.bounds.maxX());
    const MenuBarItem justLeft = itemAt("JustLeft", hiddenDivider.bounds.maxX() - 0.5);
    bar.items.push_back(atEdge);
    bar.items.push_back(justLeft);

    EXPECT_EQ(plan(inSection("com.example.app:AtEdge", Section::hidden)),
              moved(atEdge, MoveDestination::leftOfItem(hiddenDivider)));
    EXPECT_EQ(plan(inSection("com.example.app:JustLeft", Section::hidden)), PendingMove::clearEntry());
}

TEST_F(PendingLedgerTest, WithoutAnAlwaysHiddenDividerTheAlwaysHiddenSectionStartsLeftOfTheHiddenOne) {
    // Only the pair loses the divider, while its item stays in bar.items. The planner goes by the
    // pair, so it falls back to the hidden divider.
    bar.controlItems.alwaysHidden.reset();

    EXPECT_EQ(plan(inSection("com.example.app:Clock", Section::alwaysHidden)),
              moved(clock, MoveDestination::leftOfItem(hiddenDivider)));
}

TEST_F(PendingLedgerTest, TheFresherFrameDecidesWhereTheItemIs) {
    // In each case the two frames lie on opposite sides of the edge at 330: the clock's own 600
    // against a fresher 250, and Tucked's 200 against 650. The answer has to follow the second
    // number.
    const struct {
        const char* description;
        const MenuBarItem& item;
        Rect fresher;
        PendingMove expected;
    } cases[] = {
        {"stored as visible, now hidden", clock, makeRect(250, 0, 30, 37), PendingMove::clearEntry()},
        {"stored as hidden, now visible", tucked, makeRect(650, 0, 30, 37),
         moved(tucked, MoveDestination::leftOfItem(hiddenDivider))},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        // Assigns the whole map, so the previous case's frame does not linger.
        bar.boundsForWindowID = {{testCase.item.windowID, testCase.fresher}};
        EXPECT_EQ(plan(inSection(testCase.item.tag.tagIdentifier(), Section::hidden)), testCase.expected);
    }
}

TEST_F(PendingLedgerTest, AVisibleItemGoesBesideItsReturnNeighbourThenItsFallbackNeighbourThenItsDivider) {
    using Destination = std::map<std::string, std::string>;
    // Differs from the tag on the bar only in its window, so the fallback can be found only if the
    // match goes by the identifier text.
    MenuBarItemTag fallbackInAnOlderWindow = fallback.tag;
    fallbackInAnOlderWindow.windowID = 1;
    const MenuBarItemTag goneTag{MenuBarItemTag::Namespace::string("com.example.app"), "Gone"};
    // Only the exact text "left" puts the item on the left; "Left" or no position at all means
    // right. The position belongs to the return neighbour alone: with "left" stored but no
    // neighbour, the item still goes right of the fallback. The divider comes last, and the item
    // goes to its left, because anything from its right edge onwards is the visible section.
    const struct {
        const char* description;
        std::optional<Destination> returnDestination;
        std::optional<MenuBarItemTag> fallbackTag;
        MoveDestination expected;
    } cases[] = {
        {"stood left of its neighbour", Destination{{"neighbor", "com.example.app:Neighbor"}, {"position", "left"}},
         fallback.tag, MoveDestination::leftOfItem(neighbor)},
        {"stood right of its neighbour", Destination{{"neighbor", "com.example.app:Neighbor"}, {"position", "right"}},
         fallback.tag, MoveDestination::rightOfItem(neighbor)},
        {"a position only almost left", Destination{{"neighbor", "com.example.app:Neighbor"}, {"position", "Left"}},
         fallback.tag, MoveDestination::rightOfItem(neighbor)},
        {"no position", Destination{{"neighbor", "com.example.app:Neighbor"}}, fallback.tag,
         MoveDestination::rightOfItem(neighbor)},
        {"its neighbour is gone", Destination{{"neighbor", "com.example.app:Gone"}, {"position", "left"}}, fallback.tag,
         MoveDestination::rightOfItem(fallback)},
        {"no neighbour stored", Destination{{"position", "left"}}, fallback.tag,
         MoveDestination::rightOfItem(fallback)},
        {"no return destination", std::nullopt, fallback.tag, MoveDestination::rightOfItem(fallback)},
        {"the fallback known by its identifier text", std::nullopt, fallbackInAnOlderWindow,
         MoveDestination::rightOfItem(fallback)},
        {"neither neighbour is on the bar", Destination{{"neighbor", "com.example.app:Gone"}}, goneTag,
         MoveDestination::leftOfItem(hiddenDivider)},
        {"no neighbour at all", std::nullopt, std::nullopt, MoveDestination::leftOfItem(hiddenDivider)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        // The emplace below does not replace an existing key, so without clearing, the first
        // case's fallback would stay in force for the later ones.
        returnDestinations.clear();
        fallbackNeighbors.clear();
        if (testCase.returnDestination) returnDestinations["com.example.app:Clock"] = *testCase.returnDestination;
        if (testCase.fallbackTag) fallbackNeighbors.emplace("com.example.app:Clock", *testCase.fallbackTag);

        EXPECT_EQ(plan(inSection("com.example.app:Clock", Section::hidden)), moved(clock, testCase.expected));
    }
}

TEST_F(PendingLedgerTest, AWaitForRelaunchEndsWithANewWindowOrOnceItsTimeIsUp) {
    const WindowID window = clock.windowID;
    // A new window ends the wait at once, even one that has just begun. With the same window, the
    // elapsed time is rounded to whole seconds: 86399.499s becomes 86399 and the wait goes on,
    // 86399.5s becomes 86400 and it ends. A wait with no start counts as over. The promotion
    // answers with the section stored in the wait, not yet with a move.
    const struct {
        const char* description;
        std::string identifier;
        WindowID windowID;
        std::optional<WallInstant> setAt;
        PendingMove expected;
    } cases[] = {
        {"no item", "com.example.app:Gone", window, now, PendingMove::skip(Skip::itemNotPresent)},
        {"a new window", "com.example.app:Clock", window + 1000, now,
         PendingMove::promoteWaitForRelaunch(Section::alwaysHidden)},
        {"the same window, just begun", "com.example.app:Clock", window, now,
         PendingMove::skip(Skip::waitForRelaunchActive)},
        {"the same window, a moment short of a day", "com.example.app:Clock", window, now - 86400s + 501ms,
         PendingMove::skip(Skip::waitForRelaunchActive)},
        {"the same window, a day less half a second", "com.example.app:Clock", window, now - 86400s + 500ms,
         PendingMove::promoteWaitForRelaunch(Section::alwaysHidden)},
        {"the same window, no start", "com.example.app:Clock", window, std::nullopt,
         PendingMove::promoteWaitForRelaunch(Section::alwaysHidden)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        const PendingEntry entry{testCase.identifier, PendingEntry::WaitForRelaunch{
                                                          testCase.windowID, Section::alwaysHidden, testCase.setAt}};
        EXPECT_EQ(plan(entry), testCase.expected);
    }
}

TEST_F(PendingLedgerTest, WithoutATimeOutAWaitEndsOnlyWithANewWindow) {
    // Calls the planner directly, because plan() always passes the one-day limit.
    const auto planWithoutTimeout = [&](WindowID windowID, std::optional<WallInstant> setAt) {
        const PendingEntry entry{"com.example.app:Clock",
                                 PendingEntry::WaitForRelaunch{windowID, Section::hidden, setAt}};
        return PendingLedger::planMoves(entry, bar, returnDestinations, fallbackNeighbors, now, std::nullopt);
    };

    // With no limit the start plays no part: neither a year gone by nor a missing start ends the
    // wait, whereas under a limit the missing start ends it at once.
    EXPECT_EQ(planWithoutTimeout(clock.windowID, now - 365 * 86400s), PendingMove::skip(Skip::waitForRelaunchActive));
    EXPECT_EQ(planWithoutTimeout(clock.windowID, std::nullopt), PendingMove::skip(Skip::waitForRelaunchActive));
    EXPECT_EQ(planWithoutTimeout(clock.windowID + 1, now), PendingMove::promoteWaitForRelaunch(Section::hidden));
}

TEST(PendingLedgerWaitTest, TheElapsedTimeIsRoundedToWholeSecondsHalvesAwayFromZero) {
    const WallInstant start{std::chrono::seconds(1'700'000'000)};
    // The elapsed time is rounded, but the timeout is cut to whole seconds: 10.999s counts as 10,
    // so 10s are enough. A wait has expired once the elapsed seconds reach the timeout. If the
    // clock was set back, -400ms rounds to 0 and meets a timeout of 0, while -500ms rounds away
    // from zero to -1 and does not.
    const struct {
        Duration elapsed;
        Duration timeout;
        bool expired;
    } cases[] = {
        {9s + 499ms, 10s, false},
        {9s + 500ms, 10s, true},
        {10s, 10s, true},
        {10s, 10s + 999ms, true},
        {-400ms, 0s, true},
        {-500ms, 0s, false},
        {86399s + 499ms, 86400s, false},
        {86399s + 500ms, 86400s, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.elapsed.count()) + " ns against " +
                     std::to_string(testCase.timeout.count()) + " ns");
        EXPECT_EQ(PendingLedger::hasWaitForRelaunchExpired(start, start + testCase.elapsed, testCase.timeout),
                  testCase.expired);
    }
}

}  // namespace
}  // namespace vell
