/*
 * Checks where a new item is sent, given a stored placement and one fixed reading of the bar. The
 * `destination` helper stores the placement, builds the pair of dividers and asks the placer for a
 * `MoveDestination`. The outcome turns on four inputs: the section key, the anchor with its
 * relation, whether the always-hidden section is enabled, and whether its divider was found. An
 * anchor that cannot be used gives way to the section's default place.
 */
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/NewItemsPlacer.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using Relation = NewItemsPlacement::Relation;

// The bundle and title form the key by which a placement names its anchor. Items are 20 wide, so
// the `x` values below leave them without overlap.
MenuBarItem itemAt(const std::string& bundle, double x, WindowID windowID, std::string title = "Item") {
    return itemWithTag({MenuBarItemTag::Namespace::string(bundle), std::move(title), windowID, 0}, 42,
                       makeRect(x, 0, 20, 24));
}

// The bar of one reading, left to right: an always-hidden item, the always-hidden divider, two hidden items (the
// second titled like another application's divider), the hidden divider and a visible item.
class NewItemsDestinationTest : public ItemManagerAppTest {
protected:
    NewItemsDestinationTest() {
        // The query reads the member whenever it is called, so a test can switch the section on or
        // off between two calls to `destination`.
        manager.setAlwaysHiddenSectionEnabledQuery([this] { return alwaysHiddenEnabled; });
    }

    // Leaving out the always-hidden divider removes it from the pair only; its item stays in
    // `items`. The placer must therefore go by the pair when it decides whether there is a divider
    // to aim at.
    MoveDestination destination(const NewItemsPlacement& placement, bool withAlwaysHiddenDivider = true) {
        manager.layoutStore().newItemsPlacement().set(placement);
        ControlItemPair pair{hiddenDivider, withAlwaysHiddenDivider ? std::optional(alwaysHiddenDivider) : std::nullopt,
                             ControlItemPair::Resolution::identity};
        return manager.newItemsPlacer().newItemsDestination(pair, items);
    }

    MenuBarItem alwaysHiddenItem = itemAt("com.example.far", 100, 11);
    MenuBarItem alwaysHiddenDivider = itemWithTag(MenuBarItemTag::alwaysHiddenControlItem(), 42, makeRect(300, 0, 10, 24));
    MenuBarItem hiddenItem = itemAt("com.example.anchor", 400, 12);
    // Has the same bundle and title as `hiddenItem`, so one anchor key matches both; only the
    // window and the position differ.
    MenuBarItem twin = itemAt("com.example.anchor", 430, 13);
    MenuBarItem foreignDivider = itemAt("com.example.other", 460, 14, "Other.Spacer.1");
    MenuBarItem hiddenDivider = itemWithTag(MenuBarItemTag::hiddenControlItem(), 42, makeRect(500, 0, 10, 24));
    MenuBarItem visibleItem = itemAt("com.example.near", 600, 15);
    // Holds copies and is declared after the items it is built from, because members are
    // initialized in order of declaration.
    std::vector<MenuBarItem> items = {alwaysHiddenItem, alwaysHiddenDivider, hiddenItem, twin,
                                      foreignDivider,   hiddenDivider,       visibleItem};
    bool alwaysHiddenEnabled = true;
};

TEST_F(NewItemsDestinationTest, SectionDefaultsAndAnchorsFollowThePlacement) {
    // The key is the bundle and the title joined by a colon, without window or instance, which is
    // why it matches `hiddenItem` and `twin` alike.
    const std::string anchor = "com.example.anchor:Item";
    struct Case {
        std::string name;
        NewItemsPlacement placement;
        bool alwaysHiddenEnabled;
        bool withAlwaysHiddenDivider;
        MoveDestination expected;
    };
    // The default place for "hidden" is its left end, right of the always-hidden divider, but only
    // while that section is enabled and its divider is in the pair; otherwise it is the right end,
    // left of the hidden divider. An anchor counts only with a left or right relation, inside the
    // section its key names, and if it is no divider. For example, "hidden" with the anchor at
    // `leftOfAnchor` gives the left of `hiddenItem` at x = 400, not of `twin` at 430.
    const std::vector<Case> cases = {
        {"visible", {"visible", std::nullopt, Relation::sectionDefault}, true, true,
         MoveDestination::rightOfItem(hiddenDivider)},
        {"hidden with the always-hidden section", {"hidden", std::nullopt, Relation::sectionDefault}, true, true,
         MoveDestination::rightOfItem(alwaysHiddenDivider)},
        {"hidden without its divider", {"hidden", std::nullopt, Relation::sectionDefault}, true, false,
         MoveDestination::leftOfItem(hiddenDivider)},
        {"hidden while always-hidden is disabled", {"hidden", std::nullopt, Relation::sectionDefault}, false, true,
         MoveDestination::leftOfItem(hiddenDivider)},
        {"always-hidden", {"alwaysHidden", std::nullopt, Relation::sectionDefault}, true, true,
         MoveDestination::leftOfItem(alwaysHiddenDivider)},
        {"always-hidden without its divider", {"alwaysHidden", std::nullopt, Relation::sectionDefault}, true, false,
         MoveDestination::leftOfItem(hiddenDivider)},
        {"left of the anchor, the first of two", {"hidden", anchor, Relation::leftOfAnchor}, true, true,
         MoveDestination::leftOfItem(hiddenItem)},
        {"right of the anchor", {"hidden", anchor, Relation::rightOfAnchor}, false, true,
         MoveDestination::rightOfItem(hiddenItem)},
        {"an anchor with the default relation", {"hidden", anchor, Relation::sectionDefault}, true, true,
         MoveDestination::rightOfItem(alwaysHiddenDivider)},
        {"an always-hidden key read as hidden ignores its anchor", {"alwaysHidden", anchor, Relation::leftOfAnchor},
         false, true, MoveDestination::leftOfItem(hiddenDivider)},
        {"a key naming no section ignores its anchor", {"middle", anchor, Relation::leftOfAnchor}, false, true,
         MoveDestination::leftOfItem(hiddenDivider)},
        {"an anchor in another section", {"visible", anchor, Relation::leftOfAnchor}, true, true,
         MoveDestination::rightOfItem(hiddenDivider)},
        {"an anchor that is a divider", {"hidden", "com.example.other:Other.Spacer.1", Relation::leftOfAnchor}, false,
         true, MoveDestination::leftOfItem(hiddenDivider)},
        {"an anchor in the always-hidden section", {"alwaysHidden", "com.example.far:Item", Relation::rightOfAnchor},
         true, true, MoveDestination::rightOfItem(alwaysHiddenItem)},
    };
    for (const Case& c : cases) {
        // Set before the call because the placer asks for it while it works out the destination.
        alwaysHiddenEnabled = c.alwaysHiddenEnabled;
        EXPECT_EQ(destination(c.placement, c.withAlwaysHiddenDivider), c.expected) << c.name;
    }
}

TEST_F(NewItemsDestinationTest, AnAnchorShownOnlyForAWhileIsPassedOver) {
    // Marks `hiddenItem` as shown for a while, so its place in the bar is not a lasting one to put
    // new items beside.
    manager.temporaryShows().recordShownItem(std::make_shared<TemporarilyShownItemContext>(
        hiddenItem, 1, MoveDestination::rightOfItem(alwaysHiddenDivider), std::nullopt, MenuBarSectionName::hidden));

    // The placement would otherwise give the left of `hiddenItem`. `twin` has the same key and is
    // not marked, yet it does not step in: the section's default is used.
    EXPECT_EQ(destination({"hidden", "com.example.anchor:Item", Relation::leftOfAnchor}),
              MoveDestination::rightOfItem(alwaysHiddenDivider));
}

TEST_F(NewItemsDestinationTest, WithoutTheApplicationStateTheHiddenSectionEndsAtTheHiddenDivider) {
    // The fixture's query still answers that the always-hidden section is enabled, and the pair
    // still has its divider. Without the collaborators the result is nevertheless the one for a
    // disabled section.
    manager.useCollaborators(nullptr);

    EXPECT_EQ(destination({"hidden", std::nullopt, Relation::sectionDefault}),
              MoveDestination::leftOfItem(hiddenDivider));
}

}  // namespace
}  // namespace vell::test
