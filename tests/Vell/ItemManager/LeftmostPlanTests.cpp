/*
 * Checks how one item left of the hidden divider is picked to be moved next, or which reason is
 * given when none is. A Plan gathers the inputs, and calling it passes them to planLeftmostMove,
 * so each case is a plain comparison without a simulated bar or a clock. The first test is a table
 * of rules set against each other; the other two cover the helpers that list the candidates and
 * find the application's own icon.
 */
#include "Vell/ItemManager/Common/LayoutSolver+LeftOfHiddenDivider.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Leftmost.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace LayoutSolver;
using ::testing::ElementsAre;
using Namespace = MenuBarItemTag::Namespace;
using Reason = LeftmostMove::NoopReason;

// Spans 500 to 510. Items made by itemAt are 20 wide, so 480 is the last position at which one
// still ends left of the divider.
const Rect kHiddenBounds = makeRect(500, 0, 10, 24);

MenuBarItem itemAt(Namespace owner, std::string title, double x, WindowID windowID,
                   std::optional<ProcessID> source = 42, std::int64_t instanceIndex = 0) {
    return itemWithTag({std::move(owner), std::move(title), windowID, instanceIndex}, source, makeRect(x, 0, 20, 24));
}
MenuBarItem appItemAt(const std::string& bundle, double x, WindowID windowID, std::string title = "Item") {
    return itemAt(Namespace::string(bundle), std::move(title), x, windowID);
}

// A bar with nothing known: no saved order, no known identifiers, no windows seen, nothing excluded.
struct Plan {
    std::vector<MenuBarItem> items;
    // While no window has been seen, the known identifiers decide what is new. As soon as one has
    // been, the windows decide instead, and the cases below fill these sets to switch between the
    // two.
    LeftmostObservation observation{kHiddenBounds, {}, {}, {}};
    SectionOrder saved;
    std::set<std::string> known;
    std::unordered_set<MenuBarItemTag> previousHidden;
    MenuBarSectionName target = MenuBarSectionName::hidden;

    LeftmostMove operator()() const {
        return planLeftmostMove(items, observation, saved, known, previousHidden, {}, target);
    }
};

TEST(LeftmostPlanTest, TheFirstRuleThatAppliesDecides) {
    // fresh stands left of its twin and is the pick when nothing speaks against it. When a rule
    // passes it over, the twin at 130 is the next choice, which shows that the search goes on.
    const MenuBarItem fresh = appItemAt("com.example.new", 100, 21);
    const MenuBarItem freshTwin = appItemAt("com.example.new", 130, 22, "Second");
    const MenuBarItem icon = itemAt(MenuBarItemTag::visibleControlItem().namespace_, "Vell.ControlItem.Visible", 300, 23);
    const MenuBarItem camera = itemAt(Namespace::controlCenter(), "AudioVideoModule", 200, 24);
    const MenuBarItem unnamedCamera = itemAt(Namespace::uuid(UUID::random()), "AudioVideoModule", 200, 25);
    const MenuBarItem namedLikeCamera = appItemAt("com.example.new", 200, 26, "AudioVideoModule");
    const MenuBarItem pendingSlot = itemAt(Namespace::controlCenter(), "Item-3", 150, 27, std::nullopt);
    const MenuBarItem visible = appItemAt("com.example.visible", 600, 28);
    // 480 plus the width of 20 gives exactly 500, the divider's left edge, so this item tells an
    // inclusive comparison from a strict one.
    const MenuBarItem touching = appItemAt("com.example.new", 480, 29);
    const MenuBarItem indexed = itemAt(Namespace::string("com.example.new"), "Item", 100, 30, 42, 2);

    struct Case {
        std::string name;
        Plan plan;
        LeftmostMove expected;
    };
    // Where fresh stands beside another item, it would be picked if left alone, so the result
    // shows which rule comes first. The icon wins although it is furthest right at 300, and the
    // slot at 150 stops the plan although fresh lies left of it.
    std::vector<Case> cases = {
        {"nothing left of the divider", {{visible}}, {LeftmostMove::Noop{Reason::noLeftmostItems}}},
        {"a right edge on the divider's left edge counts as left", {{touching, visible}},
         {LeftmostMove::NewHideableItem{touching, "com.example.new:Item"}}},
        {"the icon wins wherever it lies", {{fresh, camera, icon}}, {LeftmostMove::VellIcon{icon}}},
        {"Control Center's camera use", {{fresh, camera}}, {LeftmostMove::SystemItem{camera}}},
        {"an unnamed owner's camera use", {{fresh, unnamedCamera}}, {LeftmostMove::SystemItem{unnamedCamera}}},
        {"another application's item of that title", {{namedLikeCamera}},
         {LeftmostMove::NewHideableItem{namedLikeCamera, "com.example.new:AudioVideoModule"}}},
        {"a slot without its owner holds everything up", {{fresh, pendingSlot}},
         {LeftmostMove::Noop{Reason::unresolvedSourcePID}}},
        {"the identifier to mark has no index", {{indexed}},
         {LeftmostMove::NewHideableItem{indexed, "com.example.new:Item"}}},
    };
    Plan known{{fresh, freshTwin}};
    known.known = {"com.example.new:Item"};
    cases.push_back({"a known identifier while no window is known", known,
                     {LeftmostMove::NewHideableItem{freshTwin, "com.example.new:Second"}}});
    // 21 and 22 are the windows of fresh and its twin. One is put in each set, so being in either
    // is enough for a window to count as seen.
    Plan seenWindow{{fresh, freshTwin}};
    seenWindow.observation.previousWindowIDs = {21};
    seenWindow.observation.recentWindowIDs = {22};
    cases.push_back({"windows seen before", seenWindow, {LeftmostMove::Noop{Reason::noNewCandidate}}});
    Plan windowsOverIdentifiers{{fresh}};
    windowsOverIdentifiers.known = {"com.example.new:Item"};
    // Window 99 belongs to no item here and merely makes the set non-empty. Window 21 then counts
    // as new, although the identifier of its item is known.
    windowsOverIdentifiers.observation.recentWindowIDs = {99};
    cases.push_back({"known windows outweigh known identifiers", windowsOverIdentifiers,
                     {LeftmostMove::NewHideableItem{fresh, "com.example.new:Item"}}});
    Plan saved{{fresh, freshTwin}};
    // Second is filed under a key that names no section, so it is ignored and the twin stays new,
    // while Item under alwaysHidden is passed over.
    saved.saved = {{"alwaysHidden", {"com.example.new:Item"}}, {"elsewhere", {"com.example.new:Second"}}};
    cases.push_back({"a saved item is not new, under the three keys only", saved,
                     {LeftmostMove::NewHideableItem{freshTwin, "com.example.new:Second"}}});
    Plan sole{{appItemAt("com.example.sole", 100, 31)}};
    // The saved title is Other and the live one is Item. With one saved and one live item for the
    // application, the two are taken for the same item under a changed title.
    sole.saved = {{"visible", {"com.example.sole:Other"}}};
    cases.push_back({"the only item of its application, saved and live", sole,
                     {LeftmostMove::Noop{Reason::noNewCandidate}}});
    Plan excluded{{fresh}};
    excluded.previousHidden = {fresh.tag};
    cases.push_back({"in the previous hidden section", excluded, {LeftmostMove::Noop{Reason::noNewCandidate}}});
    Plan inTarget{{fresh}};
    // fresh would pass as new, but its window 21 already lies in the section aimed at, so moving
    // it would achieve nothing.
    inTarget.observation.sectionByWindowID = {{21, MenuBarSectionName::alwaysHidden}};
    inTarget.target = MenuBarSectionName::alwaysHidden;
    cases.push_back({"already in the target section", inTarget, {LeftmostMove::Noop{Reason::alreadyInTarget}}});

    for (const Case& c : cases) EXPECT_EQ(c.plan(), c.expected) << c.name;
}

TEST(LeftmostPlanTest, CandidatesAreMovableItemsLeftOfTheDividerSortedLeftToRight) {
    const MenuBarItem clock = itemAt(Namespace::controlCenter(), "Clock", 50, 41);
    const MenuBarItem divider = itemAt(MenuBarItemTag::hiddenControlItem().namespace_, "Vell.ControlItem.AlwaysHidden", 60, 42);
    const MenuBarItem later = appItemAt("com.example.b", 200, 43);
    const MenuBarItem tieB = appItemAt("com.example.b", 100, 44);
    const MenuBarItem tieA = appItemAt("com.example.a", 100, 45);
    const MenuBarItem right = appItemAt("com.example.c", 600, 46);

    // The clock and the divider are dropped as not movable, and the item at 600 as not left. The
    // tie at 100 goes to com.example.a, although com.example.b comes first in the input and has
    // the lower window number, so neither of those settles it.
    EXPECT_THAT(leftmostCandidates({later, clock, divider, tieB, right, tieA}, kHiddenBounds),
                ElementsAre(tieA, tieB, later));
}

TEST(LeftmostPlanTest, TheOwnIconCountsOnlyLeftOfTheHiddenDivider) {
    const MenuBarItem left = itemAt(MenuBarItemTag::visibleControlItem().namespace_, "Vell.ControlItem.Visible", 480, 51);
    const MenuBarItem right = itemAt(MenuBarItemTag::visibleControlItem().namespace_, "Vell.ControlItem.Visible", 520, 52);

    // The icon at 520 comes first in the list, so the search must pass over it and not stop at the
    // first icon. The one at 480 ends at 500 and still counts as left.
    EXPECT_EQ(LayoutSolver::vellIconLeftOfHiddenSection({right, left}, kHiddenBounds), left);
    EXPECT_EQ(LayoutSolver::vellIconLeftOfHiddenSection({right, appItemAt("com.example.a", 100, 53)}, kHiddenBounds),
              std::nullopt);
}

}  // namespace
}  // namespace vell::test
