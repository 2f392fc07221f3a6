/*
 * Checks in one table how `nearestEligibleNeighbors` picks the closest eligible index on either
 * side of a given index, with the list's bounds respected.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+Neighbors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using LayoutSolver::NeighborPositions;
using LayoutSolver::nearestEligibleNeighbors;

TEST(NearestEligibleNeighborsTest, TheNearestEligiblePositionOnEachSideWithinTheList) {
    constexpr auto none = std::nullopt;
    struct Case {
        std::string name;
        std::int64_t index;
        std::int64_t count;
        std::set<std::int64_t> eligible;
        // The position after the index comes first and the one before it second.
        NeighborPositions expected;
    };
    // Shared by several cases with a count of 5, where 7 is eligible but lies outside the list.
    const std::set<std::int64_t> sparse = {0, 2, 4, 7};
    // In the first case index 2 is itself eligible but skipped, which leaves 4 after it and 0
    // before it. At index 4 the only later member is 7, beyond the count of 5, so that side is
    // empty.
    const std::vector<Case> cases = {
        {"between two", 2, 5, sparse, {4, 0}},
        {"the last position has nothing after it, whatever lies beyond the list", 4, 5, sparse, {none, 2}},
        {"the first position has nothing before it", 0, 5, sparse, {2, none}},
        {"an index at the count", 5, 5, sparse, {none, none}},
        {"a negative index", -1, 5, sparse, {none, none}},
        {"the index itself is never answered", 3, 5, {3}, {none, none}},
        {"the nearest, not the farthest", 3, 9, {0, 1, 2, 4, 5, 8}, {4, 2}},
        {"nothing eligible", 1, 3, {}, {none, none}},
        {"an empty list", 0, 0, {0}, {none, none}},
        {"negative members are not in the list", 1, 3, {-1, -5}, {none, none}},
        {"only beyond the list", 1, 3, {3, 10}, {none, none}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearestEligibleNeighbors(c.index, c.count, c.eligible), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vell::test
