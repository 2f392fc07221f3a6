/*
 * Checks how a planned destination, which names its anchor by identifier, is resolved to a
 * MoveDestination that holds an item. The identifier is looked up among the live items, and a
 * usable match keeps the planned side. Without one, the fallback section's boundary is used
 * instead, expressed relative to one of the control items. A destination planned as a section
 * boundary goes to those control items directly and does not consult the fallback.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+MoveDestination.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace LayoutSolver;
using Section = MenuBarSectionName;
using Namespace = MenuBarItemTag::Namespace;

// The source process defaults to 42, which stands for an item with a known owner; passing nullopt
// makes an ownerless one.
MenuBarItem plannedAnchorItem(Namespace owner, std::string title, WindowID windowID,
                              std::optional<ProcessID> source = 42) {
    return itemWithTag({std::move(owner), std::move(title), windowID, 0}, source);
}

TEST(PlannedMoveDestinationTest, AnchorsOnTheFirstLiveMovableItemElseTheSectionBoundary) {
    const MenuBarItem hidden = itemWithTag(MenuBarItemTag::hiddenControlItem());
    const MenuBarItem alwaysHidden = itemWithTag(MenuBarItemTag::alwaysHiddenControlItem());
    const MenuBarItem app = plannedAnchorItem(Namespace::string("com.example.app"), "Item", 11);
    const MenuBarItem clock = itemWithTag(MenuBarItemTag::clock());
    const MenuBarItem ownerlessSlot = plannedAnchorItem(Namespace::controlCenter(), "Item-3", 12, std::nullopt);
    const MenuBarItem ownedSlot = plannedAnchorItem(Namespace::controlCenter(), "Item-4", 13);
    // Ownerless like "Item-3", so only the letter after the digit separates it from a Control
    // Center slot. It must still serve as an anchor.
    const MenuBarItem namedLikeASlot = plannedAnchorItem(Namespace::controlCenter(), "Item-4b", 14, std::nullopt);
    // The control items are left out of the live list; they reach the solver through the pair
    // instead.
    const std::vector<MenuBarItem> items = {clock, ownerlessSlot, app, ownedSlot, namedLikeASlot};
    const ControlItemPair withAlwaysHidden{hidden, alwaysHidden};
    const ControlItemPair hiddenOnly{hidden, std::nullopt};

    struct Case {
        std::string name;
        LCSPlannedDestination planned;
        ControlItemPair controls;
        Section fallback;
        MoveDestination expected;
    };
    // The visible boundary is right of the hidden control item, and the hidden one is left of it.
    // The always-hidden boundary is left of its own divider or, without one, left of the hidden
    // control item. A fallback also discards the planned side: right of "com.example.gone:Item"
    // with fallback alwaysHidden becomes left of the always-hidden control item. In the boundary
    // cases the fallback names another section than the plan, so using it by mistake would show.
    const std::vector<Case> cases = {
        {"left of a live item", LCSPlannedDestination::leftOfUID(app.tag.tagIdentifier()), hiddenOnly,
         Section::hidden, MoveDestination::leftOfItem(app)},
        {"right of a live item", LCSPlannedDestination::rightOfUID(app.tag.tagIdentifier()), hiddenOnly,
         Section::hidden, MoveDestination::rightOfItem(app)},
        {"an immovable item: the fallback's boundary", LCSPlannedDestination::leftOfUID(clock.tag.tagIdentifier()),
         hiddenOnly, Section::hidden, MoveDestination::leftOfItem(hidden)},
        {"a Control Center slot of no known owner: the fallback's boundary",
         LCSPlannedDestination::leftOfUID(ownerlessSlot.tag.tagIdentifier()), hiddenOnly, Section::visible,
         MoveDestination::rightOfItem(hidden)},
        {"the slot with a known owner serves", LCSPlannedDestination::leftOfUID(ownedSlot.tag.tagIdentifier()),
         hiddenOnly, Section::visible, MoveDestination::leftOfItem(ownedSlot)},
        {"a title that only starts like a slot serves",
         LCSPlannedDestination::rightOfUID(namedLikeASlot.tag.tagIdentifier()), hiddenOnly, Section::visible,
         MoveDestination::rightOfItem(namedLikeASlot)},
        {"no live item of that identifier", LCSPlannedDestination::rightOfUID("com.example.gone:Item"),
         withAlwaysHidden, Section::alwaysHidden, MoveDestination::leftOfItem(alwaysHidden)},
        {"the visible boundary", LCSPlannedDestination::sectionBoundary(Section::visible), withAlwaysHidden,
         Section::hidden, MoveDestination::rightOfItem(hidden)},
        {"the hidden boundary", LCSPlannedDestination::sectionBoundary(Section::hidden), withAlwaysHidden,
         Section::visible, MoveDestination::leftOfItem(hidden)},
        {"the always-hidden boundary", LCSPlannedDestination::sectionBoundary(Section::alwaysHidden),
         withAlwaysHidden, Section::visible, MoveDestination::leftOfItem(alwaysHidden)},
        {"the always-hidden boundary without its divider",
         LCSPlannedDestination::sectionBoundary(Section::alwaysHidden), hiddenOnly, Section::visible,
         MoveDestination::leftOfItem(hidden)},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(moveDestination(test.planned, items, test.controls, test.fallback), test.expected) << test.name;
    }
}

}  // namespace
}  // namespace vell::test
