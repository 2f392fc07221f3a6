/*
 * Checks the planner that turns one order of menu-bar uids into another with as few moves as
 * possible. A longest common subsequence of both orders stays put, and each other shared uid gets
 * one move, placed beside a neighbour or at its section's boundary. Tables of small cases fix the
 * tie-breaks and the choice of anchor. Random layouts then compare the planner with separate
 * calculations: a length found by patience sorting, the table version of the subsequence, and a
 * replay of the moves. The random seeds are fixed, so a round number in a failure leads back to
 * the same layout on the same standard library.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vell::test {
namespace {

using namespace LayoutSolver;
using Destination = LCSPlannedDestination;
using Orders = std::vector<std::string>;

struct PlanCase {
    std::string name;
    Orders current;
    Orders desired;
    // Maps a uid to its section key; a missing uid or an unknown key counts as visible.
    SectionByUID sections;
    // These uids can be moved themselves, but no move may name one as its neighbour.
    UIDSet anchorExcluded;
    // Between common subsequences of equal length, the one with fewer of these is kept.
    UIDSet unestablished;
    // Compared in order, because a later move may be anchored on a uid that an earlier one has
    // placed.
    std::vector<LCSPlannedMove> expected;
};

// Moves come in desired order. For each, the scan looks forward in the desired order for an
// anchor, then backward, and falls back to the section boundary. It passes over excluded uids,
// uids not placed yet and uids the current order lacks, while a uid of another section ends it.
// With u, w, k1, k2 wanted as k1, k2, w, u and u, w hidden, w finds u unplaced ahead and the
// visible k2 behind, so it goes to the hidden boundary; u then goes right of w.
TEST(LCSMovePlannerTest, PlansTheMovesTheLongestCommonSubsequenceLeaves) {
    const std::vector<PlanCase> cases = {
        {"identical orders", {"a", "b", "c"}, {"a", "b", "c"}, {}, {}, {}, {}},
        {"no uid in common", {"a", "b"}, {"c", "d"}, {}, {}, {}, {}},
        {"a uid of one order alone is neither moved nor an anchor", {"a", "x", "b"}, {"b", "y", "a"}, {}, {}, {},
         {{"a", Destination::rightOfUID("b")}}},
        {"reversed, all established: the last one stays", {"a", "b", "c"}, {"c", "b", "a"}, {}, {}, {},
         {{"b", Destination::rightOfUID("c")}, {"a", Destination::rightOfUID("b")}}},
        {"reversed with c unestablished: an established one stays", {"a", "b", "c"}, {"c", "b", "a"}, {}, {}, {"c"},
         {{"c", Destination::leftOfUID("b")}, {"a", Destination::rightOfUID("b")}}},
        {"only an anchor-excluded neighbour: the section boundary", {"x", "a"}, {"a", "x"},
         {{"a", "hidden"}, {"x", "hidden"}}, {"x"}, {"a"},
         {{"a", Destination::sectionBoundary(MenuBarSectionName::hidden)}}},
        {"an excluded uid is skipped, not a scan's end", {"k", "x", "a"}, {"a", "x", "k"}, {}, {"x"}, {"a", "x"},
         {{"a", Destination::leftOfUID("k")}, {"x", Destination::leftOfUID("k")}}},
        {"neighbours not placed yet and nothing kept in the section", {"u", "w", "k1", "k2"},
         {"k1", "k2", "w", "u"}, {{"u", "hidden"}, {"w", "hidden"}}, {}, {},
         {{"w", Destination::sectionBoundary(MenuBarSectionName::hidden)}, {"u", Destination::rightOfUID("w")}}},
        {"a uid missing from the section map counts as visible", {"a", "b"}, {"b", "a"}, {{"b", "hidden"}}, {}, {},
         {{"a", Destination::sectionBoundary(MenuBarSectionName::visible)}}},
        {"an unknown section key counts as visible", {"a", "b"}, {"b", "a"}, {{"b", "hidden"}, {"a", "Hidden"}}, {},
         {}, {{"a", Destination::sectionBoundary(MenuBarSectionName::visible)}}},
        {"another section ends the forward scan; the backward one is tried", {"p", "o", "k", "m"},
         {"p", "m", "o", "k"}, {{"o", "hidden"}}, {}, {}, {{"m", Destination::rightOfUID("p")}}},
    };
    for (const PlanCase& test : cases) {
        EXPECT_EQ(planLCSMoves(test.current, test.desired, test.sections, test.anchorExcluded, test.unestablished),
                  test.expected)
            << test.name;
    }
}

// Length decides first, then the number of established uids, then the walk back. For a, b against
// b, a both choices have length 1: with b unestablished a is kept, and with neither unestablished
// b is kept, being later in the first order. Both implementations must return the same set, ties
// included.
TEST(LCSMovePlannerTest, TheSubsequenceKeepsTheMostEstablishedUidsAmongTheLongest) {
    struct Case {
        std::string name;
        Orders first;
        Orders second;
        UIDSet unestablished;
        UIDSet expected;
    };
    const std::vector<Case> cases = {
        {"an empty order", {}, {"a"}, {}, {}},
        {"length first: two unestablished beat one established", {"a", "b", "c"}, {"b", "c", "a"}, {"b", "c"},
         {"b", "c"}},
        {"equal lengths: the established one", {"a", "b"}, {"b", "a"}, {"b"}, {"a"}},
        {"equal scores: the walk back keeps the first order's later uid", {"a", "b"}, {"b", "a"}, {}, {"b"}},
        {"uids of one order alone are passed over", {"x", "a", "b", "y"}, {"b", "z", "a"}, {"b"}, {"a"}},
        {"a longer run after a better start", {"c", "a", "b", "d"}, {"a", "b", "d", "c"}, {}, {"a", "b", "d"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(longestCommonSubsequence(test.first, test.second, test.unestablished), test.expected) << test.name;
        EXPECT_EQ(longestCommonSubsequenceByTable(test.first, test.second, test.unestablished), test.expected)
            << test.name << " (table)";
    }
}

// Only the slots held by listed sections are refilled; every other uid stays where it is. In the
// first case d is visible, so slots 1 to 3 hold e, f, g. The reference ranks g before e and does
// not name f, which therefore comes last, giving d, g, e, f. With e, f, e as reference, e takes
// rank 2 and f rank 1, so f comes first.
TEST(LCSMovePlannerTest, AligningRefillsTheListedSectionsSlotsInReferenceOrder) {
    const SectionByUID sections = {{"e", "hidden"}, {"f", "hidden"}, {"g", "hidden"},
                                   {"x", "alwaysHidden"}, {"y", "alwaysHidden"}};
    struct Case {
        std::string name;
        Orders order;
        Orders reference;
        std::unordered_set<std::string> aligned;
        Orders expected;
    };
    const std::vector<Case> cases = {
        {"unranked uids follow the ranked ones", {"d", "e", "f", "g"}, {"g", "e"}, {"hidden"}, {"d", "g", "e", "f"}},
        {"no sections: unchanged", {"d", "e", "f", "g"}, {"g", "f", "e"}, {}, {"d", "e", "f", "g"}},
        {"a section not listed keeps its order", {"y", "e", "x", "f"}, {"x", "f", "e", "y"}, {"hidden"},
         {"y", "f", "x", "e"}},
        {"each section keeps its slots", {"y", "e", "x", "f"}, {"x", "f", "e", "y"}, {"hidden", "alwaysHidden"},
         {"x", "f", "y", "e"}},
        {"a uid listed twice takes its last rank", {"e", "f"}, {"e", "f", "e"}, {"hidden"}, {"f", "e"}},
        {"a uid missing from the map is visible", {"d", "c"}, {"c", "d"}, {"visible"}, {"c", "d"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(alignSectionsToReference(test.order, test.reference, sections, test.aligned), test.expected)
            << test.name;
    }
}

// The longest run here is b, a, c. The result is a set, so it names a once and does not tell which
// of its copies was kept.
TEST(LCSMovePlannerTest, RepeatedUidsTakeTheTable) {
    const Orders first = {"a", "b", "a", "c"};
    const Orders second = {"b", "a", "c", "a"};
    EXPECT_EQ(longestCommonSubsequence(first, second, {}), longestCommonSubsequenceByTable(first, second, {}));
    EXPECT_EQ(longestCommonSubsequence(first, second, {}), (UIDSet{"a", "b", "c"}));
}

// With repeated uids no exact plan is expected, only that it has at most as many moves as the
// desired order has entries and that it moves nothing the current order lacks.
TEST(LCSMovePlannerTest, DuplicateUidsStillEndInAFinitePlan) {
    const Orders current = {"a", "a", "b", "c", "a"};
    const Orders desired = {"b", "a", "c", "a", "b", "a"};
    const auto moves = planLCSMoves(current, desired, {{"c", "hidden"}}, {"b"}, {"a"});
    EXPECT_LE(moves.size(), desired.size());
    for (const LCSPlannedMove& move : moves) EXPECT_NE(std::ranges::find(current, move.uid), current.end());
}

// A random instance: `desired` grouped by section, `current` the same uids with some moved elsewhere, and a few
// uids only one of them holds.
struct RandomLayout {
    Orders current;
    Orders desired;
    SectionByUID sections;
    UIDSet unestablished;
    UIDSet anchorExcluded;
};

// With `oneSection` every uid is visible and none is excluded as an anchor, so a plan never has to
// fall back to a section boundary.
RandomLayout randomLayout(std::mt19937& random, bool oneSection) {
    // The order of the keys is also the order in which the sort below groups the sections.
    static const std::array<std::string, 3> kSectionKeys = {"visible", "hidden", "alwaysHidden"};
    RandomLayout layout;
    const int count = std::uniform_int_distribution(0, 200)(random);
    for (int index = 0; index < count; ++index) layout.desired.push_back("com.example.app" + std::to_string(index));
    std::ranges::shuffle(layout.desired, random);
    std::uniform_int_distribution<std::size_t> sectionOf(0, oneSection ? 0 : 2);
    std::bernoulli_distribution tenth(0.1);
    for (const std::string& uid : layout.desired) {
        layout.sections[uid] = kSectionKeys[sectionOf(random)];
        if (tenth(random)) layout.unestablished.insert(uid);
        // The short circuit matters to the random sequence: in the one-section form no number is
        // drawn here.
        if (!oneSection && tenth(random)) layout.anchorExcluded.insert(uid);
    }
    // A stable sort keeps the shuffled order within each section.
    std::ranges::stable_sort(layout.desired, {}, [&](const std::string& uid) {
        return std::ranges::find(kSectionKeys, layout.sections[uid]) - kSectionKeys.begin();
    });
    layout.current = layout.desired;
    // With no uids the loop must not run, as size() - 1 would wrap round.
    const int relocations = count == 0 ? 0 : std::uniform_int_distribution(0, count)(random);
    for (int move = 0; move < relocations; ++move) {
        std::uniform_int_distribution<std::size_t> position(0, layout.current.size() - 1);
        // A copy, because the erase below would change the element that a reference points to.
        const std::string uid = layout.current[position(random)];
        std::erase(layout.current, uid);
        // The erase left one slot fewer, so every drawn position is a place to insert at.
        layout.current.insert(layout.current.begin() + static_cast<std::ptrdiff_t>(position(random)), uid);
    }
    // These two uids get no entry in `sections`, so they count as visible. Neither is shared by
    // both orders, so a plan must leave them alone.
    if (tenth(random)) layout.current.push_back("com.example.onlyCurrent");
    if (tenth(random)) layout.desired.insert(layout.desired.begin(), "com.example.onlyDesired");
    return layout;
}

// The common subsequence's length the other way: with unique uids, the longest increasing run of desired
// positions along `current`, by patience sorting.
std::size_t independentLCSLength(const Orders& current, const Orders& desired) {
    // Later duplicates would overwrite earlier positions, hence the need for unique uids.
    std::unordered_map<std::string, std::size_t> positionInDesired;
    for (std::size_t position = 0; position < desired.size(); ++position) positionInDesired[desired[position]] = position;
    std::vector<std::size_t> pileTops;
    for (const std::string& uid : current) {
        const auto found = positionInDesired.find(uid);
        if (found == positionInDesired.end()) continue;
        // Replacing the first top that is not smaller keeps the tops sorted, which the binary
        // search needs. For p, o, k, m against p, m, o, k the positions are 0, 2, 3, 1: the tops
        // grow to 0, 2, 3, then 1 replaces 2. The three piles give the length 3, although 0, 1, 3
        // is not itself a run along `current`.
        const auto pile = std::ranges::lower_bound(pileTops, found->second);
        if (pile == pileTops.end()) pileTops.push_back(found->second);
        else *pile = found->second;
    }
    return pileTops.size();
}

// Counts the uids a plan may move at all; those outside the common subsequence are the ones it
// must move.
std::size_t sharedCount(const Orders& current, const Orders& desired) {
    return static_cast<std::size_t>(std::ranges::count_if(current, [&](const std::string& uid) {
        return std::ranges::find(desired, uid) != desired.end();
    }));
}

// Carries out the moves on `order` as the move transactions would within one section.
Orders replayedInOneSection(Orders order, const std::vector<LCSPlannedMove>& moves) {
    for (const LCSPlannedMove& move : moves) {
        // Erased before the anchor is looked up, since erasing afterwards would invalidate the
        // iterator. A move without an anchor leaves its uid out, so the final comparison fails as
        // well.
        std::erase(order, move.uid);
        const auto anchor = std::ranges::find(order, move.destination.uid);
        if (move.destination.kind == Destination::Kind::sectionBoundary || anchor == order.end()) {
            ADD_FAILURE() << move.uid << " has no anchor in its section";
            continue;
        }
        // Insertion happens before the given position, so right of the last uid means the end of
        // the order.
        order.insert(move.destination.kind == Destination::Kind::leftOfUID ? anchor : anchor + 1, move.uid);
    }
    return order;
}

// Leaves out uids that the other order lacks, which no plan can bring into line.
Orders sharedOnly(const Orders& order, const Orders& other) {
    Orders shared;
    std::ranges::copy_if(order, std::back_inserter(shared),
                         [&](const std::string& uid) { return std::ranges::find(other, uid) != other.end(); });
    return shared;
}

TEST(LCSMovePlannerTest, RandomOrdersNeedExactlyTheMovesOutsideTheLongestCommonSubsequence) {
    std::mt19937 random(83'101);
    for (int round = 0; round < 300; ++round) {
        const RandomLayout layout = randomLayout(random, false);
        const auto moves =
            planLCSMoves(layout.current, layout.desired, layout.sections, layout.anchorExcluded, layout.unestablished);
        const std::size_t shared = sharedCount(layout.current, layout.desired);
        // Fewer moves could not reach the desired order and more would be wasted. With 4 shared
        // uids and a common length of 3, exactly 1 move is expected.
        ASSERT_EQ(moves.size(), shared - independentLCSLength(layout.current, layout.desired)) << "round " << round;

        const UIDSet moved = [&] {
            UIDSet uids;
            for (const LCSPlannedMove& move : moves) uids.insert(move.uid);
            return uids;
        }();
        // Holds the uids whose moves come earlier in the plan. An anchor must be one of these or
        // never move; an anchor that moved later would leave the uid beside a place it has since
        // left.
        UIDSet placed;
        for (const LCSPlannedMove& move : moves) {
            const std::string& section = sectionKeyOf(layout.sections, move.uid);
            if (move.destination.kind == Destination::Kind::sectionBoundary) {
                EXPECT_EQ(move.destination.section, sectionNamed(section)) << "round " << round;
            } else {
                const std::string& anchor = move.destination.uid;
                EXPECT_TRUE(!moved.contains(anchor) || placed.contains(anchor)) << anchor << " round " << round;
                EXPECT_FALSE(layout.anchorExcluded.contains(anchor)) << anchor << " round " << round;
                EXPECT_EQ(sectionKeyOf(layout.sections, anchor), section) << anchor << " round " << round;
            }
            // Added after the checks, so a uid cannot pass as its own anchor.
            placed.insert(move.uid);
        }
    }
}

// Whether `kept` stands in the same order in both orders, each uid once.
bool isCommonSubsequence(const UIDSet& kept, const Orders& first, const Orders& second) {
    const auto keptOnly = [&](const Orders& order) {
        Orders uids;
        std::ranges::copy_if(order, std::back_inserter(uids), [&](const std::string& uid) { return kept.contains(uid); });
        return uids;
    };
    // The size check catches what equal orders miss: with a and b kept but only a in both orders,
    // the filtered orders agree, yet hold 1 uid instead of 2.
    return keptOnly(first) == keptOnly(second) && keptOnly(first).size() == kept.size();
}

// Several sets can tie, so sizes and established counts are compared here, not the sets
// themselves. The last check is needed because a set of the right size could still stand in
// different orders.
TEST(LCSMovePlannerTest, RandomOrdersKeepAsManyEstablishedUidsAsTheTable) {
    std::mt19937 random(83'103);
    for (int round = 0; round < 300; ++round) {
        RandomLayout layout = randomLayout(random, round % 2 == 0);
        // Every third round drops the resemblance between the orders, which gives short common
        // subsequences as well as the long ones that a few relocations leave.
        if (round % 3 == 0) std::ranges::shuffle(layout.current, random);
        const UIDSet kept = longestCommonSubsequence(layout.current, layout.desired, layout.unestablished);
        const UIDSet byTable = longestCommonSubsequenceByTable(layout.current, layout.desired, layout.unestablished);
        const auto establishedIn = [&](const UIDSet& uids) {
            return std::ranges::count_if(uids, [&](const std::string& uid) { return !layout.unestablished.contains(uid); });
        };
        ASSERT_EQ(kept.size(), byTable.size()) << "round " << round;
        EXPECT_EQ(establishedIn(kept), establishedIn(byTable)) << "round " << round;
        EXPECT_TRUE(isCommonSubsequence(kept, layout.current, layout.desired)) << "round " << round;
    }
}

// Counting moves does not show that they lead to the right place, so this carries them out. One
// section without excluded uids gives each move a neighbour to stand beside, which the replay
// requires.
TEST(LCSMovePlannerTest, RandomPlansInOneSectionRebuildTheDesiredOrder) {
    std::mt19937 random(83'102);
    for (int round = 0; round < 300; ++round) {
        const RandomLayout layout = randomLayout(random, true);
        const auto moves = planLCSMoves(layout.current, layout.desired, layout.sections, {}, layout.unestablished);
        EXPECT_EQ(sharedOnly(replayedInOneSection(layout.current, moves), layout.desired),
                  sharedOnly(layout.desired, layout.current))
            << "round " << round;
    }
}

}  // namespace
}  // namespace vell::test
