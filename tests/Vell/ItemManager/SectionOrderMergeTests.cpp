#include "Vell/ItemGroups/MenuBarItemGroupPolicy.h"
#include "Vell/ItemManager/DisplayNameOrder.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "tests/Support/ItemGroupOf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using List = std::vector<std::string>;
using Identifiers = std::set<std::string>;

TEST(GroupPolicyTest, NormalisesGroupsAndGathersEachWhereItsFirstMemberStands) {
    const auto groups = MenuBarItemGroupPolicy::normalizedGroups(
        {itemGroupOf({"g1", "g2"}), itemGroupOf({"g2", "lone"}), itemGroupOf({"h1", "h2", "h3"})});
    EXPECT_EQ(groups, (std::vector<List>{{"g1", "g2"}, {"h1", "h2", "h3"}}));

    const MenuBarItemGroupPolicy::SectionLists lists{List{"a", "g2", "b"}, List{"h3", "c", "g1", "h1"}, List{"h2"}};
    const auto repair = MenuBarItemGroupPolicy::repairedSectionOrder(groups, lists, {0, 1, 2});
    EXPECT_EQ(repair.sections[0], (List{"a", "g1", "g2", "b"}));
    EXPECT_EQ(repair.sections[1], (List{"h1", "h2", "h3", "c"}));
    EXPECT_TRUE(repair.sections[2].empty());

    const auto together = MenuBarItemGroupPolicy::repairedSectionOrder(groups, repair.sections, {0, 1, 2});
    EXPECT_TRUE(std::all_of(together.changes.begin(), together.changes.end(), [](const List& c) { return c.empty(); }));
}

TEST(DisplayNameOrderTest, IsCaseInsensitiveAndKeepsEqualNamesInOrder) {
    List names{"beta", "Alpha", "alpha", "Gamma"};
    std::stable_sort(names.begin(), names.end(), precedesCaseInsensitively);
    EXPECT_THAT(names, ElementsAre("Alpha", "alpha", "beta", "Gamma"));
}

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
        EXPECT_EQ(MenuBarItemManager::hasMonotonicTrend(c.values, c.steps), c.trend) << ::testing::PrintToString(c.values);
    }
}

}  // namespace
}  // namespace vell::test
