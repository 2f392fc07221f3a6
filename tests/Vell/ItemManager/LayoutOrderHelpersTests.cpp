/*
 * Checks helpers that work out order and position from lists of uids: where the hidden divider is
 * anchored, in what order targets come, where saved but absent uids go back in, and whether titles
 * look like the names of their owners. They work only on the strings, lists and sets passed in, so
 * each case is a table row or a direct call. The lists carry order, while the sets only answer
 * whether a uid is a member.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"
#include "Vell/ItemManager/Layout/PendingRelocationValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using LayoutSolver::DividerAnchor;
using OrderList = std::vector<std::string>;

// Live hidden uids are tried from the front and pair with Side::right; failing these, live visible
// ones are tried from the back and pair with Side::left. With v1 and v2 live out of v1, v2 and v3,
// the anchor is v2.
TEST(BoundaryAnchorTest, FirstLiveHiddenElseLastLiveVisibleWithItsSide) {
    struct Case {
        std::string name;
        OrderList hidden;
        OrderList visible;
        LayoutSolver::UIDSet live;
        // A control can be the boundary anchor but gives no divider anchor, and the search does
        // not go on: with ctrl and h2 both live, the answer is nullopt, not h2.
        LayoutSolver::UIDSet controls;
        std::optional<std::string> anchor;
        std::optional<DividerAnchor> dividerAnchor;
    };
    const std::vector<Case> cases = {
        {"the first live hidden uid", {"h1", "h2"}, {"v1"}, {"h2", "v1"}, {}, "h2", DividerAnchor{"h2", DividerAnchor::Side::right}},
        {"else the last live visible uid", {"h1"}, {"v1", "v2", "v3"}, {"v1", "v2"}, {}, "v2",
         DividerAnchor{"v2", DividerAnchor::Side::left}},
        {"nothing live", {"h1"}, {"v1"}, {}, {}, std::nullopt, std::nullopt},
        {"empty lists", {}, {}, {"x"}, {}, std::nullopt, std::nullopt},
        {"a control anchor gives nothing though a later uid would do", {"ctrl", "h2"}, {"v1"}, {"ctrl", "h2", "v1"},
         {"ctrl"}, "ctrl", std::nullopt},
        {"a uid in both lists counts as hidden", {"x"}, {"x"}, {"x"}, {}, "x", DividerAnchor{"x", DividerAnchor::Side::right}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(LayoutSolver::firstLiveBoundaryAnchor(test.hidden, test.visible, test.live), test.anchor) << test.name;
        EXPECT_EQ(LayoutSolver::hiddenDividerAnchor(test.hidden, test.visible, test.live, test.controls),
                  test.dividerAnchor)
            << test.name;
    }
}

// The flag picks list order when true and reverse order when false, but for listed targets only.
// Unlisted ones come last, sorted ascending in both cases: with false, y, x and b give b, x, y.
TEST(OrderedTargetsTest, ListedMembersInEitherDirectionThenTheRestSorted) {
    const OrderList list = {"a", "b", "c"};
    EXPECT_EQ(LayoutSolver::orderedTargets(list, {"c", "a", "z"}, true), (OrderList{"a", "c", "z"}));
    EXPECT_EQ(LayoutSolver::orderedTargets(list, {"c", "a", "z"}, false), (OrderList{"c", "a", "z"}));
    EXPECT_EQ(LayoutSolver::orderedTargets(list, {"y", "x", "b"}, false), (OrderList{"b", "x", "y"}));
    EXPECT_EQ(LayoutSolver::orderedTargets({}, {"b", "a"}, true), (OrderList{"a", "b"}));
    EXPECT_TRUE(LayoutSolver::orderedTargets(list, {}, true).empty());
}

// An absent uid goes after its nearest earlier saved neighbour in the list, else before a later
// one, else at the end. For the list a and the saved order x, y, a, x goes before a, and y then
// follows the x just inserted.
TEST(AbsentSavedUIDsTest, PutsAbsentSavedUIDsBesideTheirSavedNeighbours) {
    struct Case {
        std::string name;
        OrderList list;
        OrderList saved;
        // Presence is separate from being listed: in the last row app:T is present but not in the
        // list, and it is still not inserted.
        std::unordered_set<std::string> present;
        // Also covers numbered instances: app:T:2 counts as present through app:T, while app:T:-2
        // does not.
        std::unordered_set<std::string> presentIdentifiers;
        OrderList merged;
    };
    const std::vector<Case> cases = {
        {"between and around listed uids", {"b", "d"}, {"a", "b", "c", "d", "e"}, {}, {}, {"a", "b", "c", "d", "e"}},
        {"an empty list takes the saved order", {}, {"x", "y"}, {}, {}, {"x", "y"}},
        {"the list's order wins, an absent uid after its earlier neighbour", {"b", "a"}, {"a", "x"}, {}, {"a", "b"},
         {"b", "a", "x"}},
        {"no saved neighbour listed goes to the end", {"a"}, {"x"}, {}, {"a"}, {"a", "x"}},
        {"an inserted uid anchors the next", {"a"}, {"x", "y", "a"}, {}, {"a"}, {"x", "y", "a"}},
        {"an instance of a present identifier is present", {"app:T"}, {"app:T:2", "app:T"}, {}, {"app:T"}, {"app:T"}},
        {"an instance of an absent identifier is absent", {"b"}, {"app:T:2", "b"}, {}, {"b"}, {"app:T:2", "b"}},
        {"a negative instance is no instance", {"app:T"}, {"app:T:-2"}, {}, {"app:T"}, {"app:T", "app:T:-2"}},
        {"a present uid is not put back", {"app:T:1"}, {"app:T"}, {"app:T"}, {"app:T:1"}, {"app:T:1"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(LayoutSolver::mergingAbsentSavedUIDs(test.list, test.saved, test.present, test.presentIdentifiers),
                  test.merged)
            << test.name;
    }
}

// The prefix must stand at the start of the value: xwaitForRelaunch: holds the text one character
// in, so its key is not taken.
TEST(AbsentSavedUIDsTest, AddingIdentifiersTakesTheKeysWhoseValueHasThePrefix) {
    const std::map<std::string, std::string> relocations{{"app:Waiting", "waitForRelaunch:12:hidden"},
                                                         {"app:Pending", "hidden"},
                                                         {"app:Prefixed", "xwaitForRelaunch:"}};
    EXPECT_EQ(LayoutSolver::addingIdentifiers({"app:Shown"}, relocations, WaitForRelaunchMarker::prefix),
              (std::set<std::string>{"app:Shown", "app:Waiting"}));
}

// An own item titled after its owner decides alone, even as one of five pairs. Otherwise at least
// four pairs are needed and half of them must match: two of four pass, two of five and three of
// three do not.
TEST(TitlesLikeOwnersTest, OneOwnItemOrHalfOfFourOrMorePairs) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const std::string own = MenuBarItemTag::Namespace::ownApp().description();
    struct Case {
        std::string name;
        Pairs pairs;
        bool looksLikeOwners;
    };
    // A pair of two empty strings is no match but still adds to the total, so that row has one
    // match in four, not three. Either spelling of an aliased namespace matches the other.
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"one own item titled after its owner",
         {{own, own}, {"com.a", "A"}, {"com.b", "B"}, {"com.c", "C"}, {"com.d", "D"}},
         true},
        {"own item with an empty title", {{own, ""}}, false},
        {"own dividers", {{own, "Vell.ControlItem.Hidden"}, {own, "Vell.ControlItem.Visible"}}, false},
        {"three of three, too few", {{"com.a", "com.a"}, {"com.b", "com.b"}, {"com.c", "com.c"}}, false},
        {"two of four", {{"com.a", "com.a"}, {"com.b", "com.b"}, {"com.c", "C"}, {"com.d", "D"}}, true},
        {"one of four", {{"com.a", "com.a"}, {"com.b", "B"}, {"com.c", "C"}, {"com.d", "D"}}, false},
        {"two of five", {{"com.a", "com.a"}, {"com.b", "com.b"}, {"com.c", "C"}, {"com.d", "D"}, {"com.e", "E"}},
         false},
        {"empty titles count in the total only", {{"", ""}, {"", ""}, {"com.c", "com.c"}, {"com.d", "D"}}, false},
        {"through the alias table",
         {{"at.obdev.littlesnitch.agent", "at.obdev.littlesnitch"},
          {"at.obdev.littlesnitch", "at.obdev.littlesnitch.agent"},
          {"com.c", "C"},
          {"com.d", "D"}},
         true},
        {"own item titled after an alias of another", {{own, "at.obdev.littlesnitch"}}, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(LayoutSolver::titlesLookLikeOwners(test.pairs), test.looksLikeOwners) << test.name;
    }
}

}  // namespace
}  // namespace vell::test
