/*
 * Checks the lookups that pick an item from an enumeration by its identifier, and the small
 * helpers that count items, cut identifier lists and canonicalise keys. The lookups go by
 * enumeration order and pass over candidates that do not qualify, so a duplicate identifier need
 * not resolve to its first match. One shared enumeration of seven items feeds the lookup and count
 * tests; the display test instead attaches a screen to the fixture's world.
 */
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell::test {
namespace {

// Places each item at ten times its window id, so window 6 sits at x 60 and frames do not overlap.
// A sourcePID of nullopt stands for an owner that is not resolved.
MenuBarItem lookupItem(std::string_view namespaceText, std::string title, WindowID windowID,
                       std::optional<ProcessID> sourcePID = 42) {
    return itemWithTag({MenuBarItemTag::Namespace::string(std::string(namespaceText)), std::move(title), windowID, 0},
                       sourcePID, makeRect(windowID * 10.0, 0, 10, 24));
}

// Shared by windows 1 and 2 below, which differ in whether the source process is known.
const std::string kSlot = "com.apple.controlcenter:Item-1";

// In enumeration order: a Control Center slot without and with a known owner, the clock (which cannot move),
// the application's icon, the hidden divider, and two items of one identifier of which only the second moves.
std::vector<MenuBarItem> lookupEnumeration() {
    MenuBarItemTag icon = MenuBarItemTag::visibleControlItem();
    icon.windowID = 4;
    MenuBarItemTag divider = MenuBarItemTag::hiddenControlItem();
    divider.windowID = 5;
    MenuBarItemTag clock = MenuBarItemTag::clock();
    clock.windowID = 3;
    return {
        lookupItem("com.apple.controlcenter", "Item-1", 1, std::nullopt),
        lookupItem("com.apple.controlcenter", "Item-1", 2),
        itemWithTag(clock, 42, makeRect(30, 0, 10, 24)),
        itemWithTag(icon, 42, makeRect(40, 0, 10, 24)),
        itemWithTag(divider, 42, makeRect(50, 0, 10, 24)),
        lookupItem("com.a", "A", 6),
        lookupItem("com.a", "A", 7),
    };
}

// For the slot, firstItem gives window 1, firstMovableItem skips it for lack of a source process
// and gives 2, and firstEligibleItem gives none even though 2 has an owner. The clock is found by
// identifier alone. Windows 6 and 7 both match com.a:A, and the earlier one wins.
TEST(LayoutItemLookupTest, LookupsAnswerTheFirstItemThatQualifies) {
    const std::vector<MenuBarItem> items = lookupEnumeration();
    const std::string clock = MenuBarItemTag::clock().tagIdentifier();
    const std::string icon = MenuBarItemTag::visibleControlItem().tagIdentifier();
    // A lookup answers a null pointer for no match; this turns it into nullopt so that misses
    // compare like hits.
    const auto windowOf = [](const MenuBarItem* item) { return item ? std::optional(item->windowID) : std::nullopt; };
    struct Case {
        std::string identifier;
        std::optional<WindowID> first;
        std::optional<WindowID> movable;
        std::optional<WindowID> eligible;
    };
    const std::vector<Case> cases = {
        {kSlot, 1, 2, std::nullopt},
        {clock, 3, std::nullopt, std::nullopt},
        {icon, 4, 4, 4},
        {"com.a:A", 6, 6, 6},
        {"com.z:Z", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(windowOf(LayoutSolver::firstItem(test.identifier, items)), test.first) << test.identifier;
        EXPECT_EQ(windowOf(LayoutSolver::firstMovableItem(test.identifier, items)), test.movable) << test.identifier;
        EXPECT_EQ(windowOf(LayoutSolver::firstEligibleItem(test.identifier, items)), test.eligible) << test.identifier;
    }
    EXPECT_EQ(windowOf(LayoutSolver::firstVisibleControlItem(items)), 4U);

    std::vector<MenuBarItem> withLaterSlot = {lookupItem("com.a", "A", 6, std::nullopt), items[0], items[1]};
    EXPECT_EQ(windowOf(LayoutSolver::firstMovableItem(kSlot, withLaterSlot)), 2U)
        << "an earlier item that does not qualify is passed over";
    EXPECT_EQ(windowOf(LayoutSolver::firstEligibleItem("com.a:A", withLaterSlot)), 6U)
        << "only Control Center's slots need a source process";

    EXPECT_EQ(LayoutSolver::firstVisibleControlItem({}), nullptr);
    EXPECT_EQ(LayoutSolver::firstItem("com.a:A", {}), nullptr);
    EXPECT_EQ(LayoutSolver::firstEligibleItem("com.a:A", {}), nullptr);
}

// Of the seven items, the two slots, the clock, the icon and the divider do not count as eligible
// non-control items, which leaves windows 6 and 7. Frames stay parallel to the items, so index 3
// is the icon's.
TEST(LayoutItemLookupTest, CountsFramesAndIdentifierLists) {
    const std::vector<MenuBarItem> items = lookupEnumeration();
    EXPECT_EQ(LayoutSolver::countOfItemsWithUnresolvedSourcePID(items), 1);
    EXPECT_EQ(LayoutSolver::countOfEligibleNonControlItems(items), 2) << "the two items of com.a; not the icon";
    EXPECT_EQ(LayoutSolver::countOfItemsWithUnresolvedSourcePID({}), 0);
    EXPECT_EQ(LayoutSolver::countOfEligibleNonControlItems({}), 0);

    const std::vector<Rect> frames = LayoutSolver::itemFrames(items);
    ASSERT_EQ(frames.size(), items.size());
    EXPECT_EQ(frames[3], makeRect(40, 0, 10, 24));

    // The result is the part of the list before the key's first occurrence, not the list without
    // the key: "b" is missing from the answer for "key". An absent key gives the whole list.
    const std::vector<std::string> list = {"a", "key", "b", "key"};
    EXPECT_EQ(LayoutSolver::identifiers("key", list), (std::vector<std::string>{"a"}));
    EXPECT_EQ(LayoutSolver::identifiers("absent", list), list);
    EXPECT_TRUE(LayoutSolver::identifiers("a", list).empty());
}

// The result is a list of pairs, since the alias and the canonical key both become
// at.obdev.littlesnitch:Snitch and a map would lose one value. The pairs follow the order of the
// original keys.
TEST(LayoutItemLookupTest, CanonicalPairsKeepValuesAndLeaveCollisionsToTheCaller) {
    const std::map<std::string, std::string> map = {
        {"at.obdev.littlesnitch.agent", "bare"},
        {"at.obdev.littlesnitch.agent:Snitch", "aliased"},
        {"at.obdev.littlesnitch:Snitch", "canonical"},
        {"com.a:at.obdev.littlesnitch.agent", "title"},
    };
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"at.obdev.littlesnitch", "bare"},
        {"at.obdev.littlesnitch:Snitch", "aliased"},
        {"at.obdev.littlesnitch:Snitch", "canonical"},
        {"com.a:at.obdev.littlesnitch.agent", "title"},
    };
    EXPECT_EQ(LayoutSolver::canonicalizedIdentifierPairs(map), pairs);
}

class DisplayBoundsTest : public ItemModelTest {};

// The attached screen stands to the right of the main one, so its left edge equals the main
// display's width, 1512.
TEST_F(DisplayBoundsTest, OneRectanglePerScreenInTheSystemsOrder) {
    world.attachDisplay(plainDisplay(1920));
    const std::vector<Rect> bounds = LayoutSolver::displayBoundsOfAllScreens(platform);
    ASSERT_EQ(bounds.size(), 2U);
    EXPECT_EQ(bounds[0], makeRect(0, 0, 1512, 982)) << "the main display first";
    EXPECT_EQ(bounds[1].minX(), 1512);
    EXPECT_EQ(bounds[1].width(), 1920);
}

}  // namespace
}  // namespace vell::test
