/*
 * Checks the plain data and index arithmetic behind a layout: which saved sections a DesiredLayout
 * keeps, how a placement is written as text, and where each section lies in a flat list of
 * identifiers. In that list the sections follow one another, visible, hidden, always-hidden, split
 * by the divider identifiers. No bar or manager is needed, as each function works on its arguments
 * alone.
 */
#include "Vell/ItemManager/Layout/DesiredLayout.h"
#include "Vell/ItemManager/Layout/LayoutSolver+FlatOrder.h"
#include "Vell/ItemManager/Layout/LayoutSolver+UnmanagedPlacement.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace LayoutSolver;
using Section = MenuBarSectionName;
using Relation = NewItemsPlacement::Relation;

TEST(DesiredLayoutTest, KeepsOnlyTheEntriesOfTheThreeSectionKeys) {
    const NewItemsPlacement placement{"alwaysHidden", "com.example.a:Item", Relation::rightOfAnchor};
    // Keys match by exact case, so "Visible" is dropped along with the unknown "notes", while
    // "alwaysHidden" stays although its list is empty.
    const DesiredLayout layout({{"visible", {"v"}}, {"Visible", {"wrong case"}}, {"hidden", {"h1", "h2"}},
                                {"alwaysHidden", {}}, {"notes", {"n"}}},
                               placement, {"com.example.pinned"}, {});

    const std::map<Section, std::vector<std::string>> expected = {
        {Section::visible, {"v"}}, {Section::hidden, {"h1", "h2"}}, {Section::alwaysHidden, {}}};
    EXPECT_EQ(layout.sectionOrder, expected);
    EXPECT_EQ(layout.stringKeyedSectionOrder(),
              (SectionOrder{{"visible", {"v"}}, {"hidden", {"h1", "h2"}}, {"alwaysHidden", {}}}));
    EXPECT_EQ(layout.newItemsPlacement, placement);
    EXPECT_EQ(layout.pinnedHiddenBundleIDs, std::set<std::string>{"com.example.pinned"});
    // Only the pinned bundle identifiers differ here, which shows that they take part in equality.
    EXPECT_NE(layout, DesiredLayout({{"visible", {"v"}}, {"hidden", {"h1", "h2"}}, {"alwaysHidden", {}}}, placement,
                                    {}, {}));
}

TEST(DesiredLayoutTest, PlacementsReadAsTheLayoutApplyLogsThem) {
    // The text uses the sections' display names, as in "always-hidden section", not the keys such
    // as "alwaysHidden" that a saved order uses.
    const std::vector<std::pair<std::optional<UnmanagedPlacement>, std::string>> cases = {
        {UnmanagedPlacement::saved(Section::hidden, 3), "saved(section=hidden section, index=3)"},
        {UnmanagedPlacement::newItemDefault(Section::alwaysHidden), "newItemDefault(section=always-hidden section)"},
        {UnmanagedPlacement::newItemAnchored(Section::visible, "com.example.a:Item", Relation::rightOfAnchor),
         "newItemAnchored(section=visible section, anchor=com.example.a:Item, relation=rightOfAnchor)"},
        {std::nullopt, "<no placement returned>"},
    };
    for (const auto& [placement, text] : cases) EXPECT_EQ(placementDescription(placement), text);
}

TEST(DesiredLayoutTest, FlatOrderPositionsFollowTheDividers) {
    const ControlIdentifiers all{"V", "H", "AH"};
    // No always-hidden divider is named at all, which is not the same as one that is named but
    // absent from the order: for {"v", "H", "h"} the default index in hidden is 3 here, but 2 with
    // `all`.
    const ControlIdentifiers noAlwaysHidden{"V", "H", std::nullopt};
    struct Case {
        std::string name;
        std::vector<std::string> flat;
        ControlIdentifiers controls;
        Section section;
        // The end is exclusive. In {"V", "v", "H", "h", "AH", "a"} hidden runs from 3 to 4 and
        // holds just "h"; a new item goes in at 3, its start, while in always-hidden it goes in at
        // 6, the end.
        std::size_t start, end, defaultIndex;
        std::unordered_set<std::string> members;
    };
    // A leading "V" is skipped, so visible starts at 1; anywhere else it counts as a member and
    // the start is 0. A section whose own divider is missing becomes an empty range at the end of
    // the list, such as 2 to 2 for {"v", "h"}.
    const std::vector<Case> cases = {
        {"empty: visible", {}, all, Section::visible, 0, 0, 0, {}},
        {"empty: hidden", {}, all, Section::hidden, 0, 0, 0, {}},
        {"empty: always-hidden", {}, all, Section::alwaysHidden, 0, 0, 0, {}},
        {"the own icon leading", {"V", "v", "H", "h", "AH", "a"}, all, Section::visible, 1, 2, 1, {"v"}},
        {"the own icon elsewhere", {"v", "V", "H"}, all, Section::visible, 0, 2, 0, {"v", "V"}},
        {"hidden between the dividers", {"V", "v", "H", "h", "AH", "a"}, all, Section::hidden, 3, 4, 3, {"h"}},
        {"always-hidden after its divider", {"V", "v", "H", "h", "AH", "a"}, all, Section::alwaysHidden, 5, 6, 6,
         {"a"}},
        {"hidden without an always-hidden divider", {"v", "H", "h"}, noAlwaysHidden, Section::hidden, 2, 3, 3, {"h"}},
        {"always-hidden without its divider", {"v", "H", "h"}, noAlwaysHidden, Section::alwaysHidden, 3, 3, 3, {}},
        {"the hidden divider missing", {"v", "h"}, all, Section::hidden, 2, 2, 2, {}},
        {"the always-hidden divider missing from the order", {"v", "H", "h"}, all, Section::hidden, 2, 3, 2, {"h"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(sectionStart(test.flat, test.section, test.controls), test.start) << test.name;
        EXPECT_EQ(sectionEnd(test.flat, test.section, test.controls), test.end) << test.name;
        EXPECT_EQ(defaultInsertionIndex(test.flat, test.section, test.controls), test.defaultIndex) << test.name;
        EXPECT_EQ(sectionMembers(test.flat, test.section, test.controls), test.members) << test.name;
    }
}

}  // namespace
}  // namespace vell::test
