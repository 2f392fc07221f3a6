/*
 * Tests two small ordering helpers: a comparison of names that ignores case, and a check whether
 * the latest values keep moving in one direction.
 */
#include "Vell/ItemManager/Common/DisplayNameOrder.h"
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using List = std::vector<std::string>;
using Identifiers = std::set<std::string>;

TEST(DisplayNameOrderTest, IsCaseInsensitiveAndKeepsEqualNamesInOrder) {
    List names{"beta", "Alpha", "alpha", "Gamma"};
    std::stable_sort(names.begin(), names.end(), precedesCaseInsensitively);
    EXPECT_THAT(names, ElementsAre("Alpha", "alpha", "beta", "Gamma"));
}

// Rising and falling runs both count, but each step must move: in 1, 2, 2, 3 the flat step breaks
// the trend. For 9, 1, 2, 3 with two steps only the rises to 2 and 3 are examined, not the drop
// from 9. Too few values, or a step count of zero or less, give false.
TEST(MonotonicTrendTest, LooksAtTheLastDifferencesOnly) {
    struct Case {
        std::vector<double> values;
        std::int64_t steps;
        bool trend;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3, 5}, 3, true}, {{5, 3, 2, 1}, 3, true}, {{1, 2, 2, 3}, 3, false}, {{1, 2}, 2, false},
        {{1, 2, 3}, 0, false},   {{9, 1, 2, 3}, 2, true}, {{1, 2, 1, 2}, 3, false}, {{1, 2, 3}, -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isRetreating(c.values, c.steps), c.trend) << ::testing::PrintToString(c.values);
    }
}

}  // namespace
}  // namespace vell::test
