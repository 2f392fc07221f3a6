/*
 * Checks where items without a place are put into a flat order of identifiers, in which the
 * dividers mark where sections begin. The main test is a table: a case gives the order, the items
 * with their placements, the saved order and the dividers, and states the whole resulting order. A
 * placement names a saved index, an anchor or just a section. Saved indexes are turned into a
 * neighbour by savedNeighbourDestination, which has a table of its own at the end.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+TargetOrder.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace LayoutSolver;
using Section = MenuBarSectionName;
using Relation = NewItemsPlacement::Relation;
using Flat = std::vector<std::string>;

// Items before H are visible, those between H and AH hidden and those after AH always hidden. V is
// the own icon, which stands in the visible section.
const ControlIdentifiers kAllControls{"V", "H", "AH"};

UnmanagedPlacement savedAt(Section section, int index) { return UnmanagedPlacement::saved(section, index); }
UnmanagedPlacement anchoredTo(Section section, std::string anchor, Relation relation) {
    return UnmanagedPlacement::newItemAnchored(section, std::move(anchor), relation);
}
UnmanagedPlacement byDefault(Section section) { return UnmanagedPlacement::newItemDefault(section); }

struct TargetCase {
    std::string name;
    // Holds the dividers along with the items. A divider may be absent, and the section's bounds
    // then have to be found without it.
    Flat flat;
    std::vector<std::pair<std::string, UnmanagedPlacement>> unmanaged;  // in list order
    SectionOrder saved;
    Flat expected;
    // Comes last and has a default, so that just the cases without an always-hidden divider need
    // to spell it out.
    ControlIdentifiers controls = kAllControls;
};

TEST(TargetOrderTest, PutsTheUnmanagedItemsInPassByPass) {
    // Saved indexes decide before list order: with y at 0 and x at 1, y goes left of h1 first and
    // x then between them, giving y, x, h1. Ties depend on the side. Left of a shared neighbour
    // list order is kept. Right of a shared saved predecessor the later item ends up nearer, as in
    // h1, y, x, while right of a shared anchor list order holds, as in v1, a, b, c. Saved items go
    // in before defaults: after V, s is placed first and d then pushes in before it.
    const std::vector<TargetCase> cases = {
        {"an empty flat order takes them in the order of the passes", {},
         {{"d", byDefault(Section::visible)}, {"a", anchoredTo(Section::visible, "zz", Relation::leftOfAnchor)},
          {"s", savedAt(Section::hidden, 0)}},
         {}, {"d", "s", "a"}},
        {"left of the saved successor, after items placed before it", {"V", "v", "H", "h1", "AH"},
         {{"x", savedAt(Section::hidden, 1)}, {"y", savedAt(Section::hidden, 0)}},
         {{"hidden", {"y", "x", "h1"}}}, {"V", "v", "H", "y", "x", "h1", "AH"}},
        {"an index past the saved list searches back from its end", {"H", "h1", "h2", "AH"},
         {{"x", savedAt(Section::hidden, 5)}}, {{"hidden", {"h1", "h2"}}}, {"H", "h1", "h2", "x", "AH"}},
        {"index 0 without a live successor: the section start", {"H", "h1", "AH"},
         {{"x", savedAt(Section::hidden, 0)}}, {{"hidden", {"x", "gone", "h1x"}}}, {"H", "x", "h1", "AH"}},
        {"no saved list for the section: the section start", {"H", "h1", "AH", "a1"},
         {{"x", savedAt(Section::alwaysHidden, 2)}}, {{"hidden", {"h1"}}}, {"H", "h1", "AH", "x", "a1"}},
        {"a successor live only in another section does not count", {"v1", "H", "h1", "AH"},
         {{"x", savedAt(Section::hidden, 0)}}, {{"hidden", {"x", "v1", "h1"}}}, {"v1", "H", "x", "h1", "AH"}},
        {"two at one index left of one successor keep list order", {"H", "h1"},
         {{"x", savedAt(Section::hidden, 0)}, {"y", savedAt(Section::hidden, 0)}}, {{"hidden", {"z", "h1"}}},
         {"H", "x", "y", "h1"}},
        {"two at one index right of one predecessor: the later nearer", {"H", "h1"},
         {{"x", savedAt(Section::hidden, 1)}, {"y", savedAt(Section::hidden, 1)}}, {{"hidden", {"h1", "gone"}}},
         {"H", "h1", "y", "x"}},
        {"sections before indexes", {"v1", "H", "h1", "AH"},
         {{"x", savedAt(Section::hidden, 0)}, {"y", savedAt(Section::visible, 3)}},
         {{"hidden", {"x", "h1"}}, {"visible", {"v1", "y"}}}, {"v1", "y", "H", "x", "h1", "AH"}},
        {"nothing goes left of the own icon leading the order", {"V", "v1", "H"},
         {{"s", savedAt(Section::visible, 0)}, {"d", byDefault(Section::visible)}},
         {{"visible", {"s"}}}, {"V", "d", "s", "v1", "H"}},
        {"anchored left of a visible item but hidden itself: the hidden start", {"v1", "H", "h1"},
         {{"a", anchoredTo(Section::hidden, "v1", Relation::leftOfAnchor)}}, {}, {"v1", "H", "a", "h1"}},
        {"anchored right of a hidden item but visible itself: the visible end", {"v1", "H", "h1"},
         {{"a", anchoredTo(Section::visible, "h1", Relation::rightOfAnchor)}}, {}, {"v1", "a", "H", "h1"}},
        {"three right of one anchor in list order", {"v1", "v2", "H"},
         {{"a", anchoredTo(Section::visible, "v1", Relation::rightOfAnchor)},
          {"b", anchoredTo(Section::visible, "v1", Relation::rightOfAnchor)},
          {"c", anchoredTo(Section::visible, "v1", Relation::rightOfAnchor)}},
         {}, {"v1", "a", "b", "c", "v2", "H"}},
        {"two left of one anchor in list order", {"v1", "v2", "H"},
         {{"a", anchoredTo(Section::visible, "v2", Relation::leftOfAnchor)},
          {"b", anchoredTo(Section::visible, "v2", Relation::leftOfAnchor)}},
         {}, {"v1", "a", "b", "v2", "H"}},
        {"an anchor not in the order: the section end", {"v1", "H", "h1"},
         {{"a", anchoredTo(Section::visible, "zz", Relation::rightOfAnchor)}}, {}, {"v1", "a", "H", "h1"}},
        {"the section default relation: the section end", {"v1", "H", "h1", "AH"},
         {{"a", anchoredTo(Section::hidden, "v1", Relation::sectionDefault)}}, {}, {"v1", "H", "h1", "a", "AH"}},
        {"hidden defaults without an always-hidden divider: the end", {"v1", "H", "h1"},
         {{"d1", byDefault(Section::hidden)}, {"d2", byDefault(Section::hidden)}}, {},
         {"v1", "H", "h1", "d1", "d2"}, {"V", "H", std::nullopt}},
        {"hidden defaults with one: after the hidden divider in list order", {"v1", "H", "h1", "AH", "a1"},
         {{"d1", byDefault(Section::hidden)}, {"d2", byDefault(Section::hidden)}}, {},
         {"v1", "H", "d1", "d2", "h1", "AH", "a1"}},
        {"visible and always-hidden defaults", {"v1", "H", "AH", "a1"},
         {{"d1", byDefault(Section::visible)}, {"e1", byDefault(Section::alwaysHidden)},
          {"d2", byDefault(Section::visible)}, {"e2", byDefault(Section::alwaysHidden)}},
         {}, {"d1", "d2", "v1", "H", "AH", "a1", "e1", "e2"}},
        {"an identifier already in the order, or listed twice, goes in once", {"v1", "H", "h1"},
         {{"h1", byDefault(Section::visible)}, {"x", byDefault(Section::hidden)}, {"x", byDefault(Section::hidden)}},
         {}, {"v1", "H", "h1", "x"}, {"V", "H", std::nullopt}},
    };
    for (const TargetCase& test : cases) {
        std::unordered_map<std::string, UnmanagedPlacement> placements;
        std::vector<std::string> unmanaged;
        for (const auto& [identifier, placement] : test.unmanaged) {
            // For an identifier listed twice the map keeps one placement while the list keeps both
            // entries. That is how a duplicate reaches the solver.
            placements.insert_or_assign(identifier, placement);
            unmanaged.push_back(identifier);
        }
        // Given in each case, even where v1 is not in the order, to see that a section known
        // beforehand is carried into the result.
        const SectionByUID known = {{"v1", "visible"}};
        const TargetOrder result = resolveTargetOrder(placements, unmanaged, test.flat, known, test.saved, test.controls);
        EXPECT_EQ(result.flatOrder, test.expected) << test.name;
        for (const auto& [identifier, placement] : test.unmanaged) {
            // An identifier that already stands in the order stays where it is, so its placement
            // says nothing about its section. In the last case h1 is placed as visible but remains
            // after H.
            if (std::ranges::find(test.flat, identifier) != test.flat.end()) continue;
            // The section comes from the placement and not from the anchor: an item anchored to
            // the visible v1 but placed as hidden is listed as hidden.
            EXPECT_EQ(sectionKeyOf(result.sectionByIdentifier, identifier), rawValue(placement.section()))
                << test.name << ": " << identifier;
        }
        EXPECT_EQ(result.sectionByIdentifier.at("v1"), "visible") << test.name;
    }
}

// An item needs both an entry in the list and a placement. "unlisted" lacks the first and
// "placementless" the second, so neither appears in the order or in the sections.
TEST(TargetOrderTest, IgnoresPlacementsOutsideTheUnmanagedListAndItemsWithout) {
    const std::unordered_map<std::string, UnmanagedPlacement> placements = {
        {"listed", byDefault(Section::visible)}, {"unlisted", byDefault(Section::visible)}};
    const TargetOrder result =
        resolveTargetOrder(placements, {"listed", "placementless"}, {"H"}, {}, {}, kAllControls);
    EXPECT_EQ(result.flatOrder, (Flat{"listed", "H"}));
    EXPECT_EQ(result.sectionByIdentifier, (SectionByUID{{"listed", "visible"}}));
}

// The search runs forward from behind the index and turns back only when nothing is found there.
// With a, c and d present, index 1 gives "left of c", although a is just as near. With a and b
// present, index 2 finds no d and falls back to "right of b".
TEST(TargetOrderTest, TheNearestSavedNeighbourLooksAfterThenBefore) {
    const SectionOrder saved = {{"hidden", {"a", "b", "c", "d"}}};
    struct Case {
        std::string name;
        int index;
        // Identifiers that can serve as a neighbour; saved entries missing from it are stepped
        // over. Index 9 thus starts back from d, which is absent, and settles on c.
        std::unordered_set<std::string> present;
        LCSPlannedDestination expected;
    };
    const std::vector<Case> cases = {
        {"the first present successor", 1, {"a", "c", "d"}, LCSPlannedDestination::leftOfUID("c")},
        {"the nearest present predecessor", 2, {"a", "b"}, LCSPlannedDestination::rightOfUID("b")},
        {"past the end: from the last entry back", 9, {"c"}, LCSPlannedDestination::rightOfUID("c")},
        {"index 0: no backward search", 0, {}, LCSPlannedDestination::sectionBoundary(Section::hidden)},
        {"a negative index finds successors from the start", -3, {"a"}, LCSPlannedDestination::leftOfUID("a")},
        {"nothing present", 2, {"x"}, LCSPlannedDestination::sectionBoundary(Section::hidden)},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(savedNeighbourDestination(test.index, Section::hidden, saved, test.present), test.expected)
            << test.name;
    }
    // There is no saved list for the visible section, so a being present does not help: it is
    // saved under another section.
    EXPECT_EQ(savedNeighbourDestination(2, Section::visible, saved, {"a"}),
              LCSPlannedDestination::sectionBoundary(Section::visible));
}

}  // namespace
}  // namespace vell::test
