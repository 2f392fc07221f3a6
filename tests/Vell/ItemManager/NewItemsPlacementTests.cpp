/*
 * Checks how the stored placement for new items is read and how it is changed. Reading turns it
 * into a section and an insertion index within a list of identifiers; changing it happens from the
 * layout bar's badge or from a profile. The tests share the placement held by the manager's
 * `layoutStore()` and the flag `alwaysHiddenEnabled`, so they set both to a known state before
 * they compare. Unknown section keys, and "alwaysHidden" while that section is disabled, are
 * treated as "hidden" throughout.
 */
#include "Vell/ItemManager/Layout/NewItemsPlacer.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Relation = NewItemsPlacement::Relation;
using Section = MenuBarSectionName;
using IdentifierList = std::vector<std::string>;

class NewItemsPlacementTest : public MenuBarItemManagerTest {
protected:
    NewItemsPlacementTest() {
        // Captures the fixture, not the flag's value, so assigning `alwaysHiddenEnabled` takes
        // effect at the manager's next query.
        manager->setAlwaysHiddenSectionEnabledQuery([this] { return alwaysHiddenEnabled; });
    }

    // Makes a profile active that orders the hidden section only. The order can name items missing
    // from the bar, which is what lets an absent anchor still be placed.
    void activateProfileOrder(IdentifierList hiddenOrder) {
        ProfileLayoutSpec layout;
        layout.itemOrder = {{"hidden", std::move(hiddenOrder)}};
        manager->rearmActiveProfileLayout(layout);
    }

    bool alwaysHiddenEnabled = false;
};

// One row of the table below. Without a `profileHiddenOrder` no profile is active. An `index`
// equal to the number of items means the end of the list, and no index means that new items do not
// belong in the section asked about.
struct IndexCase {
    std::string name;
    NewItemsPlacement placement;
    bool alwaysHiddenEnabled;
    std::optional<IdentifierList> profileHiddenOrder;
    Section section;
    IdentifierList items;
    std::optional<std::size_t> index;
};

TEST_F(NewItemsPlacementTest, TheInsertionIndexFollowsAnchorProfileOrderAndSectionDefaults) {
    const NewItemsPlacement rightOfA{"hidden", "a", Relation::rightOfAnchor};
    const NewItemsPlacement leftOfA{"hidden", "a", Relation::leftOfAnchor};
    const NewItemsPlacement hiddenDefault{"hidden", std::nullopt, Relation::sectionDefault};
    const NewItemsPlacement alwaysHiddenDefault{"alwaysHidden", std::nullopt, Relation::sectionDefault};
    const NewItemsPlacement visibleDefault{"visible", std::nullopt, Relation::sectionDefault};
    // With the anchor present in {x, a, y} it stands at 1, so right of it is 2 and left of it is
    // 1. With it absent, the profile's order decides: for {x, a, y} and items {x, y},
    // `rightOfAnchor` goes before y, at 1, and `leftOfAnchor` goes after x, also at 1. If the
    // preferred neighbour is missing the other one serves, as with {x, a} and items {y, x}, where
    // x at 1 gives 2. Failing both, the section's default applies.
    const std::vector<IndexCase> cases = {
        {"right of the anchor", rightOfA, false, std::nullopt, Section::hidden, {"x", "a", "y"}, 2},
        {"left of the anchor", leftOfA, false, std::nullopt, Section::hidden, {"x", "a", "y"}, 1},
        {"anchor with the section default relation", {"hidden", "a", Relation::sectionDefault}, false, std::nullopt,
         Section::hidden, {"x", "a", "y"}, 3},
        {"profile: before the later neighbour", rightOfA, false, IdentifierList{"x", "a", "y"}, Section::hidden,
         {"x", "y"}, 1},
        {"profile: after the earlier neighbour", leftOfA, false, IdentifierList{"x", "a", "y"}, Section::hidden,
         {"x", "y"}, 1},
        {"profile: no earlier neighbour, so the later one", leftOfA, false, IdentifierList{"a", "y"}, Section::hidden,
         {"x", "y"}, 1},
        {"profile: no later neighbour, so the earlier one", rightOfA, false, IdentifierList{"x", "a"}, Section::hidden,
         {"y", "x"}, 2},
        {"profile: neither neighbour present", leftOfA, false, IdentifierList{"a"}, Section::hidden, {"x", "y"}, 2},
        {"profile: anchor not in its order", leftOfA, true, IdentifierList{"x", "y"}, Section::hidden, {"x", "y"}, 0},
        {"always-hidden placement while disabled, hidden section", alwaysHiddenDefault, false, std::nullopt,
         Section::hidden, {"x", "y"}, 2},
        {"always-hidden placement while disabled, always-hidden section", alwaysHiddenDefault, false, std::nullopt,
         Section::alwaysHidden, {"x"}, std::nullopt},
        {"always-hidden placement while enabled", alwaysHiddenDefault, true, std::nullopt, Section::alwaysHidden,
         {"x", "y"}, 2},
        {"hidden default while always-hidden is enabled", hiddenDefault, true, std::nullopt, Section::hidden,
         {"x", "y"}, 0},
        {"visible default", visibleDefault, false, std::nullopt, Section::visible, {"x", "y"}, 0},
        {"visible placement asked for the hidden section", visibleDefault, false, std::nullopt, Section::hidden,
         {"x"}, std::nullopt},
        {"unknown section key is hidden", {"middle", std::nullopt, Relation::sectionDefault}, false, std::nullopt,
         Section::hidden, {"x"}, 1},
    };
    for (const IndexCase& test : cases) {
        manager->layoutStore().newItemsPlacement().set(test.placement);
        alwaysHiddenEnabled = test.alwaysHiddenEnabled;
        // Drops the order a previous case activated; without this, a case with no profile would
        // still find its absent anchor's neighbours there.
        manager->cancelProfileLayoutApply();
        if (test.profileHiddenOrder) activateProfileOrder(*test.profileHiddenOrder);
        EXPECT_EQ(manager->newItemsInsertionIndex(test.section, test.items), test.index) << test.name;
    }
}

TEST_F(NewItemsPlacementTest, TheSectionIsHiddenForUnknownKeysAndForADisabledAlwaysHiddenSection) {
    manager->layoutStore().newItemsPlacement().set({"alwaysHidden", std::nullopt, Relation::sectionDefault});
    EXPECT_EQ(manager->newItemsPlacer().newItemsSection(), Section::hidden);
    alwaysHiddenEnabled = true;
    // The stored placement is the same as two lines above. Only the flag has changed, so the
    // fallback to hidden is decided on reading and does not overwrite the stored key.
    EXPECT_EQ(manager->newItemsPlacer().newItemsSection(), Section::alwaysHidden);
    // Keys are case-sensitive: "Visible" is not "visible" and so counts as unknown.
    manager->layoutStore().newItemsPlacement().set({"Visible", std::nullopt, Relation::sectionDefault});
    EXPECT_EQ(manager->newItemsPlacer().newItemsSection(), Section::hidden);
}

TEST_F(NewItemsPlacementTest, TheBadgeTakesTheItemToItsRightElseToItsLeft) {
    using View = LayoutBarArrangedView;
    struct Case {
        std::vector<View> views;
        NewItemsPlacement placement;
    };
    // Must be on, or the section passed below would be stored as "hidden".
    alwaysHiddenEnabled = true;
    // In {x, badge, y} both neighbours exist and y wins, stored as left of y. At the right end
    // only w is left, stored as right of w. A badge on its own, or a row with no badge, has no
    // neighbour to name and gives the section's default.
    const std::vector<Case> cases = {
        {{View::item("x"), View::newItemsBadge(), View::item("y")}, {"alwaysHidden", "y", Relation::leftOfAnchor}},
        {{View::item("x"), View::item("w"), View::newItemsBadge()}, {"alwaysHidden", "w", Relation::rightOfAnchor}},
        {{View::newItemsBadge()}, {"alwaysHidden", std::nullopt, Relation::sectionDefault}},
        {{View::item("x")}, {"alwaysHidden", std::nullopt, Relation::sectionDefault}},
    };
    for (const Case& test : cases) {
        manager->updateNewItemsPlacement(Section::alwaysHidden, test.views);
        EXPECT_EQ(manager->layoutStore().newItemsPlacement().get(), test.placement);
    }
}

TEST_F(NewItemsPlacementTest, AChangeIsStoredSavedAndLoggedOnlyWhenItDiffers) {
    // A starting value that differs from the result in section, anchor and relation, so the first
    // update is certain to be a change.
    manager->layoutStore().newItemsPlacement().set({"visible", "x", Relation::leftOfAnchor});
    // Created after the starting value is set, so that this first assignment is not counted.
    NotificationCount notifications(manager->layoutStore().newItemsPlacement());
    // Asks for the always-hidden section while the fixture's flag is still off, so the placement
    // is stored, saved and logged as hidden.
    manager->updateNewItemsPlacement(Section::alwaysHidden, {LayoutBarArrangedView::newItemsBadge()});
    EXPECT_EQ(manager->layoutStore().newItemsPlacement().get(),
              (NewItemsPlacement{"hidden", std::nullopt, Relation::sectionDefault}));
    EXPECT_EQ(defaults.stringValue("NewItemsSection"), "hidden");
    EXPECT_TRUE(defaults.dataValue("NewItemsPlacementData").has_value());
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG Updated new item destination to hidden section at relation sectionDefault"));

    // Takes the saved key away, so that a second save would show by bringing it back.
    defaults.remove("NewItemsSection");
    // No views at all lead to the same hidden default that is already stored, so this update must
    // change nothing.
    manager->updateNewItemsPlacement(Section::hidden, {});
    // Counts over both updates: one for the first, none for the second.
    EXPECT_EQ(notifications.count(), 1);
    EXPECT_FALSE(defaults.value("NewItemsSection").has_value()) << "an unchanged placement is not saved";
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

// An item of the application itself, with no window in its tag. The title alone tells its control
// items from its spacers.
MenuBarItem ownItem(std::string title, std::int64_t instanceIndex = 0) {
    return itemWithTag({MenuBarItemTag::Namespace::ownApp(), std::move(title), std::nullopt, instanceIndex});
}

MenuBarItem otherAppItem(std::string title, std::int64_t instanceIndex = 0) {
    return itemWithTag({MenuBarItemTag::Namespace::string("com.example.app"), std::move(title), 5, instanceIndex});
}

TEST_F(NewItemsPlacementTest, AProfilePlacementInADisabledAlwaysHiddenSectionGoesToTheHiddenSectionsLeftEnd) {
    const NewItemsPlacement profilePlacement{"alwaysHidden", "z", Relation::rightOfAnchor};
    struct Case {
        std::string name;
        std::vector<MenuBarItem> hiddenItems;
        NewItemsPlacement placement;
    };
    // The profile's section is disabled and its anchor "z" is dropped with it; the new anchor is
    // the leftmost suitable item of the hidden section. In the first case the control item is
    // passed over, then "m" because its instance is 1, so "k" is taken. The application's own
    // spacer may serve as anchor, another application's may not. If nothing suits, no anchor is
    // stored.
    const std::vector<Case> cases = {
        {"first plain item of instance 0",
         {ownItem("Vell.ControlItem.Hidden"), otherAppItem("m", 1), otherAppItem("k")},
         {"hidden", "com.example.app:k", Relation::leftOfAnchor}},
        {"the application's own spacer",
         {ownItem("Vell.Spacer.2"), otherAppItem("k")},
         {"hidden", ownItem("Vell.Spacer.2").tag.tagIdentifier(), Relation::leftOfAnchor}},
        {"another application's spacer is passed over",
         {otherAppItem("Other.Spacer.1"), otherAppItem("k")},
         {"hidden", "com.example.app:k", Relation::leftOfAnchor}},
        {"no such item", {ownItem("Vell.ControlItem.Hidden")}, {"hidden", std::nullopt, Relation::sectionDefault}},
    };
    for (const Case& test : cases) {
        // Starts from a placement that none of the cases expects, so a result left over from the
        // previous case cannot pass.
        manager->layoutStore().newItemsPlacement().set({"visible", std::nullopt, Relation::sectionDefault});
        // The cache is where the hidden section's items are found, so it has to be filled before
        // the profile's placement is applied.
        manager->itemCache.set(ItemCache{{{Section::hidden, test.hiddenItems}}, 1});
        manager->applyProfileNewItemsPlacement(profilePlacement);
        EXPECT_EQ(manager->layoutStore().newItemsPlacement().get(), test.placement) << test.name;
    }
    // Discards the lines from the cases above, since the check below expects exactly one.
    logLines.sinceLastLook();
    alwaysHiddenEnabled = true;
    manager->applyProfileNewItemsPlacement(profilePlacement);
    // With the section enabled the placement is stored unchanged, even though no item named "z" is
    // in the cache.
    EXPECT_EQ(manager->layoutStore().newItemsPlacement().get(), profilePlacement);
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG Applied profile new item destination to always-hidden section at relation "
                            "rightOfAnchor"));
}

TEST_F(NewItemsPlacementTest, AProfilePlacementWithAnUnknownSectionKeyIsStoredAsHidden) {
    // Only the section key is replaced. Anchor and relation are kept, unlike for a disabled
    // always-hidden section, where a new anchor is looked for.
    manager->applyProfileNewItemsPlacement({"middle", "a", Relation::leftOfAnchor});
    EXPECT_EQ(manager->layoutStore().newItemsPlacement().get(),
              (NewItemsPlacement{"hidden", "a", Relation::leftOfAnchor}));
}

}  // namespace
}  // namespace vell::test
