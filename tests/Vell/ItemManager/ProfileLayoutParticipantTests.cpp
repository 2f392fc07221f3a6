/*
 * Tests the rules that decide which menu bar items take part in applying a profile layout, along
 * with the small helpers around them. Two builders make items with a chosen tag, window and
 * bounds, and the tests pass these to ProfileLayoutApply and LayoutSolver. Participation is
 * checked in three forms: by item alone, against a section map with a list of left-out
 * identifiers, and against screen rectangles. The remaining tests cover the divider geometry,
 * window number conversion, base identifiers and list ordering. The tests share no state, so they
 * can run in any order.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace vell::test {
namespace {

// Defaults to a known owner, process 42, and empty bounds; pass std::nullopt to get an item whose
// owner is unknown. The instance index is always 0.
MenuBarItem participantCandidate(std::string_view namespaceText, std::string title, WindowID windowID,
                                 std::optional<ProcessID> sourcePID = 42, Rect bounds = {}) {
    return itemWithTag({MenuBarItemTag::Namespace::string(std::string(namespaceText)), std::move(title), windowID, 0},
                       sourcePID, bounds);
}

// The tag arrives by value, so setting the window on it leaves the caller's tag alone. Distinct
// windows let two items carry the same control tag.
MenuBarItem controlItemOfWindow(MenuBarItemTag tag, WindowID windowID, Rect bounds) {
    tag.windowID = windowID;
    return itemWithTag(std::move(tag), 42, bounds);
}

TEST(ProfileLayoutParticipantTest, HideableMovableItemsAndTheOwnIconTakePartButNoControlCenterSlot) {
    struct Case {
        const char* name;
        MenuBarItem item;
        bool takesPart;
    };
    // Being impossible to hide does not rule out the application's own icon, while being
    // impossible to move rules out the clock. The Control Center slot appears with and without an
    // owner because neither may let it in.
    const Case cases[] = {
        {"an application's item", participantCandidate("com.a", "A", 1), true},
        {"an application's item with no known owner", participantCandidate("com.a", "A", 1, std::nullopt), true},
        {"the application's own icon, which cannot be hidden",
         controlItemOfWindow(MenuBarItemTag::visibleControlItem(), 2, {}), true},
        {"the clock, which cannot move", controlItemOfWindow(MenuBarItemTag::clock(), 3, {}), false},
        {"a Control Center slot with a known owner", participantCandidate("com.apple.controlcenter", "Item-3", 4),
         false},
        {"a Control Center slot without one",
         participantCandidate("com.apple.controlcenter", "Item-3", 4, std::nullopt), false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(ProfileLayoutApply::isProfileLayoutParticipant(each.item), each.takesPart) << each.name;
    }
}

TEST(ProfileLayoutParticipantTest, TheSectionMapMustHoldTheWindowWithExactlyThatSection) {
    const MenuBarItem item = participantCandidate("com.a", "A", 7);
    const MenuBarItem slot = participantCandidate("com.apple.controlcenter", "Item-3", 8);
    // The slot's window 8 is listed as hidden too, so its refusal below comes from the slot itself
    // and not from a missing or different section.
    const std::map<WindowID, MenuBarSectionName> sections{{7, MenuBarSectionName::hidden},
                                                          {8, MenuBarSectionName::hidden}};
    const std::vector<std::string> none;
    // The item's identifier stands second, so a check that looked only at the first entry would
    // fail the test.
    const std::vector<std::string> leavingOutA{"com.z:Z", "com.a:A"};
    EXPECT_TRUE(ProfileLayoutApply::isProfileLayoutParticipant(item, MenuBarSectionName::hidden, none, sections));
    EXPECT_FALSE(ProfileLayoutApply::isProfileLayoutParticipant(item, MenuBarSectionName::visible, none, sections));
    EXPECT_FALSE(
        ProfileLayoutApply::isProfileLayoutParticipant(item, MenuBarSectionName::hidden, leavingOutA, sections))
        << "the second identifier left out";
    EXPECT_FALSE(ProfileLayoutApply::isProfileLayoutParticipant(item, MenuBarSectionName::hidden, none, {}))
        << "a window missing from the map";
    EXPECT_FALSE(ProfileLayoutApply::isProfileLayoutParticipant(slot, MenuBarSectionName::hidden, none, sections));
}

TEST(ProfileLayoutParticipantTest, OnScreenGoesByTheLeftEdgeAtMidHeight) {
    const std::vector<Rect> screens{{{0, 0}, {100, 30}}, {{100, 0}, {100, 30}}};
    struct Case {
        const char* name;
        Rect bounds;
        std::vector<Rect> screens;
        bool onScreen;
    };
    // The point tested is the left edge at half the height. A top of 20 with height 24 gives 32,
    // below screens that end at 30, although the item's top is still on them. A screen's right
    // edge does not belong to it: 200 is outside the one spanning 100 to 200.
    const Case cases[] = {
        {"inside the first screen", {{10, 0}, {20, 24}}, screens, true},
        {"left edge off the left screen, the rest on it", {{-5, 0}, {20, 24}}, {screens.front()}, false},
        {"left edge on the second screen", {{150, 0}, {20, 24}}, screens, true},
        {"left edge on the last screen's right edge", {{200, 0}, {20, 24}}, screens, false},
        {"mid height below the screens", {{10, 20}, {20, 24}}, screens, false},
    };
    for (const Case& each : cases) {
        const MenuBarItem item = participantCandidate("com.a", "A", 1, 42, each.bounds);
        EXPECT_EQ(ProfileLayoutApply::isProfileLayoutParticipantOnScreen(item, each.screens), each.onScreen)
            << each.name;
    }
    // These bounds match the first case, which passes, so only the participation rule can refuse
    // the slot.
    const MenuBarItem slot = participantCandidate("com.apple.controlcenter", "Item-3", 2, 42, {{10, 0}, {20, 24}});
    EXPECT_FALSE(ProfileLayoutApply::isProfileLayoutParticipantOnScreen(slot, screens));
}

// Two icons with different bounds show that the earlier one in the list is used. The divider
// bounds come from the pair, as neither divider is in the list; without an icon or an
// always-hidden divider, those fields stay empty.
TEST(ProfileLayoutParticipantTest, TheGeometryTakesTheFirstVisibleControlItemAndThePairsDividers) {
    const MenuBarItem firstIcon = controlItemOfWindow(MenuBarItemTag::visibleControlItem(), 2, {{300, 0}, {20, 24}});
    const MenuBarItem secondIcon = controlItemOfWindow(MenuBarItemTag::visibleControlItem(), 3, {{400, 0}, {20, 24}});
    const MenuBarItem hidden = controlItemOfWindow(MenuBarItemTag::hiddenControlItem(), 4, {{200, 0}, {8, 24}});
    const MenuBarItem alwaysHidden =
        controlItemOfWindow(MenuBarItemTag::alwaysHiddenControlItem(), 5, {{100, 0}, {8, 24}});
    const MenuBarItem other = participantCandidate("com.a", "A", 6, 42, {{50, 0}, {20, 24}});

    const ProfileApplyGeometry both = ProfileLayoutApply::profileApplyGeometry(
        std::vector{other, firstIcon, secondIcon}, ControlItemPair{.hidden = hidden, .alwaysHidden = alwaysHidden});
    EXPECT_EQ(both, (ProfileApplyGeometry{firstIcon.bounds, hidden.bounds, alwaysHidden.bounds}));

    const ProfileApplyGeometry neither =
        ProfileLayoutApply::profileApplyGeometry(std::vector{other}, ControlItemPair{.hidden = hidden});
    EXPECT_EQ(neither, (ProfileApplyGeometry{std::nullopt, hidden.bounds, std::nullopt}));
}

TEST(ProfileLayoutParticipantTest, WindowNumbersOutsideTheIdentifiersRangeGiveNone) {
    // Held in 64 bits so that largest + 1 is really 4294967296. A bare cast to WindowID would turn
    // that into 0 and -1 into 4294967295, both of which look like valid windows.
    constexpr std::int64_t largest = std::numeric_limits<WindowID>::max();
    EXPECT_EQ(ProfileLayoutApply::windowIdentifier(0), WindowID{0});
    EXPECT_EQ(ProfileLayoutApply::windowIdentifier(largest), WindowID{4294967295U});
    EXPECT_EQ(ProfileLayoutApply::windowIdentifier(largest + 1), std::nullopt);
    EXPECT_EQ(ProfileLayoutApply::windowIdentifier(-1), std::nullopt);
}

// The first item has instance index 2, yet its identifier is just com.a:A. A null namespace is
// spelled out as null.
TEST(ProfileLayoutParticipantTest, BaseIdentifiersLeaveOutTheInstanceIndex) {
    const std::vector<MenuBarItem> items{
        itemWithTag({MenuBarItemTag::Namespace::string("com.a"), "A", 1, 2}),
        itemWithTag({MenuBarItemTag::Namespace::null(), "B", 2, 0}),
    };
    EXPECT_EQ(ProfileLayoutApply::baseIdentifiers(items), (std::vector<std::string>{"com.a:A", "null:B"}));
}

// Reduces a list to its window numbers, which are unique within the test below, so order and
// membership can be compared at once.
std::vector<WindowID> windowsOf(const std::vector<MenuBarItem>& items) {
    std::vector<WindowID> windows;
    for (const MenuBarItem& item : items) windows.push_back(item.windowID);
    return windows;
}

TEST(ProfileApplyListTest, ListsGoLeftToRightWithoutClonesAndTheFirstSectionOfAnIdentifierWins) {
    const std::vector<MenuBarItem> items{
        participantCandidate("com.a", "A", 1, 42, {{30, 0}, {10, 24}}),
        participantCandidate("com.b", "System Status Item Clone", 2, 42, {{10, 0}, {10, 24}}),
        participantCandidate("com.c", "C", 3, 42, {{10, 0}, {10, 24}}),
        participantCandidate("com.d", "D", 4, 42, {{-20, 0}, {10, 24}}),
    };
    // Left edges 30, 10, 10 and -20 sort to windows 4, 2, 3, 1. Windows 2 and 3 tie at 10, so the
    // sort has to be stable.
    EXPECT_EQ(windowsOf(LayoutSolver::sortedLeftToRight(items)), (std::vector<WindowID>{4, 2, 3, 1}))
        << "a shared left edge keeps the order";
    // Window 2, titled as a clone, drops out and the others keep their input order, since this
    // step does not sort.
    EXPECT_EQ(windowsOf(LayoutSolver::withoutClones(items)), (std::vector<WindowID>{1, 3, 4}));

    // com.a:A occurs twice, first as hidden and then as alwaysHidden. The map must keep hidden, so
    // a later pair may not overwrite an earlier one.
    const std::vector<std::pair<std::string, std::string>> pairs{
        {"com.a:A", "hidden"}, {"com.c:C", "visible"}, {"com.a:A", "alwaysHidden"}};
    EXPECT_EQ(LayoutSolver::sectionKeysByIdentifier(pairs),
              (std::map<std::string, std::string>{{"com.a:A", "hidden"}, {"com.c:C", "visible"}}));
}

}  // namespace
}  // namespace vell::test
