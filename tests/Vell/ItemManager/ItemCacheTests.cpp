#include "Vell/ItemManager/CacheContext.h"
#include "Vell/ItemManager/ControlItemPair.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell {
namespace {

using Section = MenuBarSectionName;

MenuBarItem itemAt(double left, double width, WindowID windowID = 1) {
    return test::itemOfWindow(windowID, Rect{{left, 0}, {width, 24}});
}

TEST(ItemCacheTest, ManagedItemsRunVisibleThenHiddenThenAlwaysHidden) {
    const ItemCache cache{{{Section::alwaysHidden, {itemAt(0, 10, 1)}},
                           {Section::visible, {itemAt(900, 10, 2), itemAt(920, 10, 3)}},
                           {Section::hidden, {itemAt(500, 10, 4)}}},
                          1};
    std::vector<WindowID> order;
    for (const MenuBarItem& item : cache.managedItems()) order.push_back(item.windowID);
    EXPECT_EQ(order, (std::vector<WindowID>{2, 3, 4, 1}));
    EXPECT_TRUE(ItemCache{}.managedItems().empty());
}

TEST(CacheContextTest, PlacesItemsAgainstTheDividersAndStraddlersByTheirMidPoint) {
    // The hidden divider spans 500 to 520, the always-hidden one 300 to 320.
    const ControlItemPair pair{itemAt(500, 20), itemAt(300, 20)};
    const CacheContext context(pair, 7);
    struct Case {
        double left;
        double width;
        std::optional<Section> section;
    };
    const std::vector<Case> cases = {
        {520, 20, Section::visible},      {480, 20, Section::hidden},        {320, 20, Section::hidden},
        {280, 20, Section::alwaysHidden}, {510, 20, Section::visible},       {490, 20, Section::hidden},
        {505, 10, std::nullopt},          {310, 20, Section::hidden},        {290, 20, Section::alwaysHidden},
        {300, 20, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(context.section(Rect{{test.left, 0}, {test.width, 24}}), test.section) << test.left;
    }
    EXPECT_EQ(context.cache.displayID, 7u);
    EXPECT_TRUE(context.cache.storage.empty());

    const CacheContext withoutAlwaysHidden(ControlItemPair{itemAt(500, 20), std::nullopt}, 7);
    EXPECT_EQ(withoutAlwaysHidden.section(Rect{{0, 0}, {20, 24}}), Section::hidden);
    EXPECT_FALSE(withoutAlwaysHidden.alwaysHiddenBounds.has_value());
}

}  // namespace
}  // namespace vell
