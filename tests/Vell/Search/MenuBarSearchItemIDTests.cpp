/*
 * Checks when the identities of two list rows, headings or items, count as equal, and that equal
 * ones hash alike. An item identity carries a tag and a window of its own, and the tag can carry a
 * window as well; the table varies these separately, and one loop compares each pair both ways
 * round.
 */
#include "Vell/Search/MenuBarSearchItemID.h"

#include <gtest/gtest.h>

#include <functional>

namespace vell::test {
namespace {

using ItemID = MenuBarSearchItemID;

// In a plain string namespace the tag's own window and instance index both count: windows 7 and 8
// make two different tags.
MenuBarItemTag thirdPartyTag(std::optional<WindowID> windowID = std::nullopt, std::int64_t instanceIndex = 0) {
    return {MenuBarItemTag::Namespace::string("com.example.weather"), "Forecast", windowID, instanceIndex};
}

// In this well-known namespace windows 7 and 8 inside the tag compare equal; only the row's own
// window can still part the items.
MenuBarItemTag controlCentreTag(std::optional<WindowID> windowID) {
    return {MenuBarItemTag::Namespace::controlCenter(), "WiFi", windowID, 0};
}

TEST(MenuBarSearchItemIDTest, EqualityAndHashing) {
    const struct {
        const char* name;
        ItemID first;
        ItemID second;
        bool equal;
    } cases[] = {
        {"the same heading", ItemID::header(MenuBarSectionName::hidden), ItemID::header(MenuBarSectionName::hidden),
         true},
        {"headings of two sections", ItemID::header(MenuBarSectionName::hidden),
         ItemID::header(MenuBarSectionName::visible), false},
        {"a heading and an item", ItemID::header(MenuBarSectionName::visible), ItemID::item(thirdPartyTag()), false},
        {"the same item, no window", ItemID::item(thirdPartyTag()), ItemID::item(thirdPartyTag()), true},
        {"the same item and window", ItemID::item(thirdPartyTag(), 5), ItemID::item(thirdPartyTag(), 5), true},
        {"no window and window 5", ItemID::item(thirdPartyTag()), ItemID::item(thirdPartyTag(), 5), false},
        {"windows 5 and 6", ItemID::item(thirdPartyTag(), 5), ItemID::item(thirdPartyTag(), 6), false},
        {"tags with different windows", ItemID::item(thirdPartyTag(7)), ItemID::item(thirdPartyTag(8)), false},
        {"tags with different instances", ItemID::item(thirdPartyTag(std::nullopt, 1)), ItemID::item(thirdPartyTag()),
         false},
        {"a well-known namespace ignores the tag's window", ItemID::item(controlCentreTag(7)),
         ItemID::item(controlCentreTag(8)), true},
        {"a well-known namespace still counts the row's window", ItemID::item(controlCentreTag(7), 1),
         ItemID::item(controlCentreTag(8), 2), false},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(entry.first == entry.second, entry.equal) << entry.name;
        EXPECT_EQ(entry.second == entry.first, entry.equal) << entry.name << ", the other way round";
        // Only equal identities must share a hash. Unequal ones may collide, so nothing is asked
        // of them.
        if (entry.equal) {
            EXPECT_EQ(std::hash<ItemID>{}(entry.first), std::hash<ItemID>{}(entry.second)) << entry.name;
        }
    }
}

}  // namespace
}  // namespace vell::test
