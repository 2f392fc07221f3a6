/*
 * Checks the two ways to find an item in a list: by tag alone, where the window can tell equal
 * tags apart, and by tag and process, where it is ignored. Both give a pointer into the caller's
 * list, or null without a match, so the tests compare addresses to show which of several similar
 * items was chosen.
 */
#include "Vell/Items/MenuBarItem.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

// Namespace is fixed, so tags made here differ only in title, window and instance index.
MenuBarItemTag lookupTag(std::string title, std::optional<WindowID> windowID, std::int64_t instanceIndex = 0) {
    return {MenuBarItemTag::Namespace::string("com.example.lookup"), std::move(title), windowID, instanceIndex};
}

// An item of that tag whose window process 10 owns, with a source process unless none is given.
MenuBarItem lookupItem(MenuBarItemTag tag, std::optional<ProcessID> source) {
    MenuBarItem item = itemWithTag(std::move(tag), source);
    // No test item has 10 as its source, so a match on process 10 can only have come through the
    // owner.
    item.ownerPID = 10;
    return item;
}

TEST(MenuBarItemLookupTest, ByTagTheWindowCountsOutsideWellKnownNamespaces) {
    // The first two items differ in nothing but window and source, so a lookup by tag alone can
    // separate them only by the window.
    const std::vector<MenuBarItem> items = {lookupItem(lookupTag("Item", 1), 20), lookupItem(lookupTag("Item", 2), 21),
                                            itemWithTag(MenuBarItemTag::hiddenControlItem())};

    EXPECT_EQ(MenuBarItem::first(lookupTag("Item", 2), items), &items[1]);
    EXPECT_EQ(MenuBarItem::first(lookupTag("Item", 3), items), nullptr);
    MenuBarItemTag divider = MenuBarItemTag::hiddenControlItem();
    // The stored divider does not have window 99. It is found all the same, as the window is left
    // out of the comparison for this namespace.
    divider.windowID = 99;
    EXPECT_EQ(MenuBarItem::first(divider, items), &items[2]) << "the application's own namespace is well known";
    EXPECT_EQ(MenuBarItem::first(lookupTag("Item", 1), {}), nullptr);
}

TEST(MenuBarItemLookupTest, ByTagAndProcessTheWindowNeverCountsAndTheSourceComesBeforeTheOwner) {
    const std::vector<MenuBarItem> items = {
        lookupItem(lookupTag("Item", 1), 20),         lookupItem(lookupTag("Item", 2), 21),
        lookupItem(lookupTag("Unresolved", 3), std::nullopt), lookupItem(lookupTag("Item", 4, 1), 20)};
    // `expected` points into `items`, which must therefore stay unchanged while the cases are in
    // use.
    struct Case {
        std::string name;
        MenuBarItemTag tag;
        ProcessID pid;
        const MenuBarItem* expected;
    };
    // Window 7 exists nowhere, yet "Item" with process 20 finds the first item. Process 10 owns
    // each window, but finds only "Unresolved": the "Item" entries have known sources 20 and 21,
    // and those hide the owner.
    const std::vector<Case> cases = {
        {"the first of the same tag and process", lookupTag("Item", 1), 20, &items[0]},
        {"under a window made anew", lookupTag("Item", 7), 20, &items[0]},
        {"a second instance of the application", lookupTag("Item", 1), 21, &items[1]},
        {"an application relaunched under another process", lookupTag("Item", 1), 30, nullptr},
        {"the owner stands in for an unknown source", lookupTag("Unresolved", std::nullopt), 10, &items[2]},
        {"the owner does not count beside a known source", lookupTag("Item", 1), 10, nullptr},
        {"the instance index counts", lookupTag("Item", 1, 1), 20, &items[3]},
        {"another title", lookupTag("Other", 1), 20, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuBarItem::first(c.tag, c.pid, items), c.expected) << c.name;
}

}  // namespace
}  // namespace vell::test
