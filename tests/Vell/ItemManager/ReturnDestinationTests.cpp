/*
 * Checks how a temporarily shown item finds its way back to its section. returnDestination picks a
 * route from the bar as it stands before the item is shown: a neighbour of the same section, a
 * second neighbour as fallback, or the section's divider. resolveReturnDestination later turns the
 * recorded route into a move on a bar that may have changed, and recordPendingReturn stores the
 * route as strings. The tests lay out bars by hand from a few shared items, and the item cache
 * alone says which section an item belongs to.
 */
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ReturnRoute = TemporaryShows::ReturnRoute;
using Section = MenuBarSectionName;

// An item of application "com.example.<name>" titled `name`, without a window in its tag, `x` points from the
// left, of source process `source`.
MenuBarItem namedBarItem(const std::string& name, double x, std::optional<ProcessID> source = 42) {
    // The name "b" gives the tag identifier "com.example.b:b", the form in which the log lines and
    // the stored dictionaries name the item.
    return itemWithTag({MenuBarItemTag::Namespace::string("com.example." + name), name, std::nullopt, 0}, source,
                       makeRect(x, 0, 20, 24));
}

MenuBarItem dividerAt(const MenuBarItemTag& tag, double x) { return itemWithTag(tag, 42, makeRect(x, 0, 10, 24)); }

// process() gives the source process when it is known and the owner's otherwise, which the case
// with an unknown source and owner 9 spells out.
FallbackNeighbor neighborOf(const MenuBarItem& item) { return {item.tag, item.process()}; }

// A bar the test lays out; the item cache holds the items the test places in sections.
class ReturnDestinationTest : public MenuBarItemManagerTest {
protected:
    // Replaces the whole cache, so no section membership of the case before carries over.
    void cacheSections(const std::map<Section, std::vector<MenuBarItem>>& sections) {
        ItemCache cache;
        cache.displayID = 1;
        for (const auto& [section, items] : sections) cache.storage[section] = items;
        manager->itemCache.set(std::move(cache));
    }

    // From a to visibleDivider the left edges rise in steps of 100, so a bar made of any of these
    // has a known order however the test lists it.
    MenuBarItem a = namedBarItem("a", 100);
    MenuBarItem b = namedBarItem("b", 200);
    MenuBarItem c = namedBarItem("c", 300);
    MenuBarItem alwaysHiddenDivider = dividerAt(MenuBarItemTag::alwaysHiddenControlItem(), 400);
    MenuBarItem hiddenDivider = dividerAt(MenuBarItemTag::hiddenControlItem(), 500);
    MenuBarItem visibleDivider = dividerAt(MenuBarItemTag::visibleControlItem(), 600);
};

TEST_F(ReturnDestinationTest, ANeighbourOfTheSectionOnEitherSideElseTheSectionsDivider) {
    // Stands at 300, where c would be, so that passing it over shows: the route then goes by a
    // instead.
    MenuBarItem resolvedSlot = itemWithTag(
        {MenuBarItemTag::Namespace::controlCenter(), "Item-3", 77, 0}, 42, makeRect(300, 0, 20, 24));
    MenuBarItem unresolvedSlot = resolvedSlot;
    // The same tag without a source process; this difference alone makes the slot count as a
    // neighbour.
    unresolvedSlot.sourcePID = std::nullopt;
    MenuBarItem unhideable = itemWithTag(MenuBarItemTag::faceTime(), 42, makeRect(300, 0, 20, 24));
    // Shares its left edge with b, which leaves the order of the reading to decide which of the
    // two is further left.
    MenuBarItem sameX = namedBarItem("same", 200);
    MenuBarItem unknownSource = namedBarItem("a", 100, std::nullopt);
    unknownSource.ownerPID = 9;
    // Differs from b by the window number in its tag, which is enough to keep it from being taken
    // for the shown item.
    MenuBarItem otherWindow = b;
    otherWindow.tag = {MenuBarItemTag::Namespace::string("com.example.b"), "b", 1234, 0};
    struct Case {
        std::string name;
        std::vector<MenuBarItem> bar;  // in the order of the reading
        std::map<Section, std::vector<MenuBarItem>> cached;
        Section section;
        std::optional<ReturnRoute> expected;
    };
    // Sorted by left edge, b at 200 lies between a at 100 and c at 300, so the route is left of c
    // with a as fallback. With one neighbour there is no fallback. With none the item goes left of
    // its section's divider; always-hidden falls back to the hidden divider when its own is
    // absent, while the visible section has no such destination and gives nullopt.
    const std::vector<Case> cases = {
        {"between two", {a, b, c, hiddenDivider}, {{Section::hidden, {a, b, c}}}, Section::hidden,
         ReturnRoute{MoveDestination::leftOfItem(c), neighborOf(a)}},
        {"read in any order", {hiddenDivider, c, a, b}, {{Section::hidden, {a, b, c}}}, Section::hidden,
         ReturnRoute{MoveDestination::leftOfItem(c), neighborOf(a)}},
        {"the fallback's process is its owner's when its source is unknown", {unknownSource, b, c},
         {{Section::hidden, {unknownSource, b, c}}}, Section::hidden,
         ReturnRoute{MoveDestination::leftOfItem(c), FallbackNeighbor{unknownSource.tag, 9}}},
        {"the rightmost of its section", {a, b, hiddenDivider}, {{Section::hidden, {a, b}}}, Section::hidden,
         ReturnRoute{MoveDestination::rightOfItem(a), std::nullopt}},
        {"the leftmost of its section", {b, c, hiddenDivider}, {{Section::hidden, {b, c}}}, Section::hidden,
         ReturnRoute{MoveDestination::leftOfItem(c), std::nullopt}},
        {"neighbours of other sections do not count", {a, b, alwaysHiddenDivider, c, hiddenDivider},
         {{Section::alwaysHidden, {b}}, {Section::hidden, {a, c}}}, Section::alwaysHidden,
         ReturnRoute{MoveDestination::leftOfItem(alwaysHiddenDivider), std::nullopt}},
        {"alone in always-hidden without its divider", {b, c, hiddenDivider},
         {{Section::alwaysHidden, {b}}, {Section::hidden, {c}}}, Section::alwaysHidden,
         ReturnRoute{MoveDestination::leftOfItem(hiddenDivider), std::nullopt}},
        {"alone in hidden", {b, hiddenDivider, visibleDivider}, {{Section::hidden, {b}}}, Section::hidden,
         ReturnRoute{MoveDestination::leftOfItem(hiddenDivider), std::nullopt}},
        {"alone in hidden without its divider", {b}, {{Section::hidden, {b}}}, Section::hidden, std::nullopt},
        {"alone in visible", {hiddenDivider, b, visibleDivider}, {{Section::visible, {b}}}, Section::visible,
         std::nullopt},
        {"an item that cannot be hidden is passed over", {a, b, unhideable}, {{Section::hidden, {a, b, unhideable}}},
         Section::hidden, ReturnRoute{MoveDestination::rightOfItem(a), std::nullopt}},
        {"a resolved generic Control Center slot is passed over", {a, b, resolvedSlot},
         {{Section::hidden, {a, b, resolvedSlot}}}, Section::hidden,
         ReturnRoute{MoveDestination::rightOfItem(a), std::nullopt}},
        {"an unresolved one is a neighbour", {a, b, unresolvedSlot}, {{Section::hidden, {a, b, unresolvedSlot}}},
         Section::hidden, ReturnRoute{MoveDestination::leftOfItem(unresolvedSlot), neighborOf(a)}},
        {"an item the cache does not hold is passed over", {a, b, c}, {{Section::hidden, {a, b}}}, Section::hidden,
         ReturnRoute{MoveDestination::rightOfItem(a), std::nullopt}},
        {"equal left edges keep the reading's order, the shown item first", {b, sameX},
         {{Section::hidden, {b, sameX}}}, Section::hidden,
         ReturnRoute{MoveDestination::leftOfItem(sameX), std::nullopt}},
        {"equal left edges keep the reading's order, the shown item second", {sameX, b},
         {{Section::hidden, {sameX, b}}}, Section::hidden,
         ReturnRoute{MoveDestination::rightOfItem(sameX), std::nullopt}},
        {"the shown item is not in the reading", {a, c, hiddenDivider}, {{Section::hidden, {a, c}}}, Section::hidden,
         std::nullopt},
        {"the shown item under another window is another item", {a, otherWindow, c},
         {{Section::hidden, {a, otherWindow, c}}}, Section::hidden, std::nullopt},
    };
    for (const Case& test : cases) {
        // Has to come before the call, which looks up in the cache which items of the bar share
        // the section.
        cacheSections(test.cached);
        EXPECT_EQ(manager->temporaryShows().returnDestination(b, test.bar, test.section), test.expected) << test.name;
    }
}

// Item b went from the hidden section, right of a and left of c; the tests change the bar it comes back to.
TEST_F(ReturnDestinationTest, TheNeighbourByTagAndProcessElseTheFallbackOnItsOtherSideElseTheSection) {
    // New window and position but the same tag and process, so it is still the recorded neighbour.
    // The expected destination carries this copy rather than c as recorded.
    MenuBarItem movedC = c;
    movedC.windowID = 88;
    movedC.bounds = makeRect(150, 0, 20, 24);
    // The tag is unchanged, but process 43 instead of 42 makes it a different item to the search.
    MenuBarItem relaunchedC = c;
    relaunchedC.sourcePID = 43;
    MenuBarItem relaunchedA = a;
    relaunchedA.sourcePID = 43;
    // Logged when neither neighbour is found; a case appends the section's name to it.
    const std::string fallingBack =
        "DEBUG Return destination neighbors not found for com.example.b:b; falling back to section-level destination "
        "for ";
    struct Case {
        std::string name;
        MoveDestination recorded;
        Section originalSection;
        std::vector<MenuBarItem> bar;
        std::optional<MoveDestination> expected;
        // Compared as a whole, so an empty list demands that the resolution logs nothing.
        std::vector<std::string> lines;
    };
    // A route left of c with a as fallback turns into right of a once c is gone, because b stood
    // between the two. When both fail, the section's divider is used, and without one the result
    // is nullopt with an error line after the debug line.
    const std::vector<Case> cases = {
        {"the neighbour's current copy", MoveDestination::leftOfItem(c), Section::hidden, {a, movedC, hiddenDivider},
         MoveDestination::leftOfItem(movedC), {}},
        {"right of the neighbour stays right of it", MoveDestination::rightOfItem(a), Section::hidden,
         {a, c, hiddenDivider}, MoveDestination::rightOfItem(a), {}},
        {"the neighbour gone: the other side of the fallback", MoveDestination::leftOfItem(c), Section::hidden,
         {a, hiddenDivider}, MoveDestination::rightOfItem(a), {}},
        {"the neighbour relaunched: the fallback", MoveDestination::leftOfItem(c), Section::hidden,
         {a, relaunchedC, hiddenDivider}, MoveDestination::rightOfItem(a), {}},
        {"both relaunched: the hidden divider", MoveDestination::leftOfItem(c), Section::hidden,
         {relaunchedA, relaunchedC, hiddenDivider}, MoveDestination::leftOfItem(hiddenDivider),
         {fallingBack + "hidden section"}},
        {"the always-hidden divider", MoveDestination::leftOfItem(c), Section::alwaysHidden,
         {alwaysHiddenDivider, hiddenDivider}, MoveDestination::leftOfItem(alwaysHiddenDivider),
         {fallingBack + "always-hidden section"}},
        {"no divider", MoveDestination::leftOfItem(c), Section::hidden, {visibleDivider}, std::nullopt,
         {fallingBack + "hidden section",
          "ERROR No section destination to resolve return destination for com.example.b:b in hidden section"}},
        {"the visible section has no destination of its own", MoveDestination::leftOfItem(c), Section::visible,
         {hiddenDivider, visibleDivider}, std::nullopt,
         {fallingBack + "visible section",
          "ERROR No section destination to resolve return destination for com.example.b:b in visible section"}},
    };
    for (const Case& test : cases) {
        // Mirrors what returnDestination records: a route left of the right-hand neighbour carries
        // the left-hand one as fallback, while a route right of an item has none.
        const std::optional<FallbackNeighbor> fallback =
            test.recorded.side == MoveDestination::Side::leftOfItem ? std::optional(neighborOf(a)) : std::nullopt;
        const TemporarilyShownItemContext context(b, 1, test.recorded, fallback, test.originalSection);
        logLines.sinceLastLook();
        EXPECT_EQ(manager->temporaryShows().resolveReturnDestination(context, test.bar), test.expected) << test.name;
        EXPECT_EQ(logLines.sinceLastLook(), test.lines) << test.name;
    }
}

TEST_F(ReturnDestinationTest, TheWayBackIsKeptByIdentifierWithoutTheFallback) {
    // A destination is all that is passed, so a fallback neighbour has no way into the stored
    // entry.
    manager->temporaryShows().recordPendingReturn(b.tag, Section::alwaysHidden, MoveDestination::leftOfItem(c));
    manager->temporaryShows().recordPendingReturn(a.tag, Section::hidden, MoveDestination::rightOfItem(b));

    const std::map<std::string, std::string> relocations = {{"com.example.a:a", "hidden"},
                                                            {"com.example.b:b", "alwaysHidden"}};
    // The side is stored as a word telling where the item goes relative to its neighbour: b went
    // left of c, so its entry says "left".
    const PendingReturnDestinations destinations = {
        {"com.example.a:a", {{"neighbor", "com.example.b:b"}, {"position", "right"}}},
        {"com.example.b:b", {{"neighbor", "com.example.c:c"}, {"position", "left"}}}};
    EXPECT_EQ(manager->layoutStore().pendingRelocations().get(), relocations);
    EXPECT_EQ(manager->layoutStore().pendingReturnDestinations().get(), destinations);
    // The getters above show the values in memory; these read the defaults, so a value that was
    // set but not persisted would be noticed.
    const auto storedRelocations = defaults.value("MenuBarItemManager.pendingRelocations");
    const auto storedDestinations = defaults.value("MenuBarItemManager.pendingReturnDestinations");
    // Both optionals are dereferenced below, so the test has to end here if either is missing.
    ASSERT_TRUE(storedRelocations && storedDestinations);
    // Decoding the stored value has to give back the same dictionary, which checks the written
    // form and its reader together.
    EXPECT_EQ(LayoutStoreValues::stringDictionary(*storedRelocations), relocations);
    EXPECT_EQ(LayoutStoreValues::dictionaryOfStringDictionaries(*storedDestinations), destinations);
}

}  // namespace
}  // namespace vell::test
