/*
 * Checks the solver's questions about items a layout does not list: where an item was saved, where
 * it goes if it was not, and which items count as unmanaged at all. A saved position wins over the
 * new-items placement, which in turn prefers a usable anchor to the plain section default. The
 * functions are called directly on literal values, so no manager or running application is
 * involved.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+Placements.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using LayoutSolver::SavedPosition;
using LayoutSolver::UnmanagedPlacement;
using Relation = NewItemsPlacement::Relation;

// The lookup widens step by step. An exact entry wins, so com.a:Title:3 is found in visible at 1;
// com.a:Title:1 has no such entry and falls back to its base, which hidden holds at 1. The index
// counts within the section's own list.
TEST(SavedPositionTest, ExactThenNormalisedThenBaseOverTheSectionKeysOnly) {
    // The iStat entry was saved with a title of 12%, and asking for 47% must still find it at
    // index 2, since a reading that changes would otherwise lose its place. The key "other" names
    // no section, so its entries are not found, by base either.
    const SectionOrder saved = {
        {"alwaysHidden", {"com.a:Deep"}},
        {"hidden", {"com.a:Other", "com.a:Title", "com.bjango.istatmenus.status:CPU 12%"}},
        {"other", {"com.b:Elsewhere", "com.b:Base:1"}},
        {"visible", {"com.c:Title:with:colons", "com.a:Title:3"}},
    };
    struct Case {
        std::string uid;
        std::optional<SavedPosition> position;
    };
    const std::vector<Case> cases = {
        {"com.a:Title", SavedPosition{MenuBarSectionName::hidden, 1}},
        {"com.a:Title:3", SavedPosition{MenuBarSectionName::visible, 1}},
        {"com.a:Title:1", SavedPosition{MenuBarSectionName::hidden, 1}},  // by its base
        {"com.a:Deep:2", SavedPosition{MenuBarSectionName::alwaysHidden, 0}},
        {"com.bjango.istatmenus.status:CPU 47%", SavedPosition{MenuBarSectionName::hidden, 2}},
        {"com.c:Title:else", SavedPosition{MenuBarSectionName::visible, 0}},  // a title is cut at its colon
        {"::com.a:::Title", SavedPosition{MenuBarSectionName::hidden, 1}},    // empty pieces are skipped
        {"com.b:Elsewhere", std::nullopt},                                    // only under another key
        {"com.b:Base:2", std::nullopt},
        {"com.a", std::nullopt},
        {"com.z:Title", std::nullopt},
    };
    for (const Case& test : cases) EXPECT_EQ(LayoutSolver::savedPosition(test.uid, saved), test.position) << test.uid;
    EXPECT_EQ(LayoutSolver::savedPosition("com.a", {{"hidden", {"com.a"}}}),
              (SavedPosition{MenuBarSectionName::hidden, 0}))
        << "a uid without a colon is found as itself";
}

TEST(UnmanagedPlacementsTest, SavedPositionElseAnchorElseTheSectionDefault) {
    const SectionOrder saved = {{"visible", {"com.a:Saved"}}};
    // The anchor in the second row carries the agent's namespace, while this set holds the
    // canonical one. The expected placement names the identifier as it stands here, not as the
    // placement spelled it.
    const std::set<std::string> candidates = {"at.obdev.littlesnitch:Anchor", "com.b:Anchor"};
    struct Case {
        std::string name;
        NewItemsPlacement placement;
        UnmanagedPlacement expected;
    };
    const std::vector<Case> cases = {
        {"an anchor among the candidates", {"visible", "com.b:Anchor", Relation::leftOfAnchor},
         UnmanagedPlacement::newItemAnchored(MenuBarSectionName::visible, "com.b:Anchor", Relation::leftOfAnchor)},
        {"an anchor found by its canonical identifier",
         {"alwaysHidden", "at.obdev.littlesnitch.agent:Anchor", Relation::rightOfAnchor},
         UnmanagedPlacement::newItemAnchored(MenuBarSectionName::alwaysHidden, "at.obdev.littlesnitch:Anchor",
                                             Relation::rightOfAnchor)},
        {"an anchor missing from the candidates", {"visible", "com.z:Gone", Relation::leftOfAnchor},
         UnmanagedPlacement::newItemDefault(MenuBarSectionName::visible)},
        {"section default never looks for the anchor", {"visible", "com.b:Anchor", Relation::sectionDefault},
         UnmanagedPlacement::newItemDefault(MenuBarSectionName::visible)},
        {"no anchor", {"alwaysHidden", std::nullopt, Relation::leftOfAnchor},
         UnmanagedPlacement::newItemDefault(MenuBarSectionName::alwaysHidden)},
        {"a key naming no section stands for hidden", {"elsewhere", std::nullopt, Relation::sectionDefault},
         UnmanagedPlacement::newItemDefault(MenuBarSectionName::hidden)},
    };
    for (const Case& test : cases) {
        // The new UID is passed twice on purpose: the result is keyed by UID, so three inputs give
        // two placements.
        const auto placements =
            LayoutSolver::unmanagedPlacements({"com.a:Saved", "com.n:New", "com.n:New"}, saved, test.placement, candidates);
        EXPECT_EQ(placements.size(), 2U) << test.name;
        // The saved item keeps its place in every row, whatever the new-items placement says.
        EXPECT_EQ(placements.at("com.a:Saved"), UnmanagedPlacement::saved(MenuBarSectionName::visible, 0)) << test.name;
        EXPECT_EQ(placements.at("com.n:New"), test.expected) << test.name;
    }
}

// Only an item that is both in the Control Center namespace and without a source process counts as
// unresolved. WiFi fails the second condition, having source 7, and the item of com.a the first.
TEST(UnmanagedUIDsTest, UnresolvedControlCenterItemsAndTheUIDsNoSetNorSingleUIDHolds) {
    const auto controlCenter = MenuBarItemTag::Namespace::controlCenter();
    const std::vector<MenuBarItem> items = {
        itemWithTag({controlCenter, "Item-1", 1, 0}, std::nullopt),
        itemWithTag({controlCenter, "WiFi", 2, 0}, 7),
        itemWithTag({MenuBarItemTag::Namespace::string("com.a"), "A", 3, 0}, std::nullopt),
    };
    EXPECT_EQ(LayoutSolver::unresolvedControlCenterUIDs(items), (LayoutSolver::UIDSet{"com.apple.controlcenter:Item-1"}));
    EXPECT_TRUE(LayoutSolver::unresolvedControlCenterUIDs({}).empty());

    // Each name dropped here is held by a different argument, and u1, u2 and u3 come out in input
    // order. The nullopt among the single UIDs stands for one that is absent and excludes nothing.
    const std::vector<std::string> uids = {"u1", "managed", "icon", "u2", "H", "pinned", "cc", "u3"};
    EXPECT_EQ(LayoutSolver::unmanagedUIDs(uids, {"managed"}, {"icon", "H", std::nullopt}, {"pinned"}, {"cc"}),
              (std::vector<std::string>{"u1", "u2", "u3"}));
}

}  // namespace
}  // namespace vell::test
