/*
 * Checks the item cache and the helpers that fill it. The first tests work on hand-built caches:
 * reading order, insertion, equality and hashing. The next ones check how frames and tags decide
 * an item's section and whether it is cached at all, and the last ones cover what is remembered
 * between passes: source-process seeds, window lists and known identifiers. Most tests run a table
 * of cases through one call, with items reduced to a window ID, a frame or a tag. Tests that need
 * windows or stored settings use the item manager fixture, while the purely computed ones are
 * plain tests.
 */
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/Cache/KnownItemNamespace.h"
#include "Vell/ItemManager/Cache/StoredSourcePIDSeeds.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {
namespace {

using Section = MenuBarSectionName;
using Namespace = MenuBarItemTag::Namespace;

// Only the horizontal extent and the window ID vary; each item starts at the top edge and is 24
// high. The address lookups below find an item again with a different left edge and width, so the
// window ID is what has to tell two of these items apart.
MenuBarItem itemAt(double left, double width, WindowID windowID = 1) {
    return itemOfWindow(windowID, Rect{{left, 0}, {width, 24}});
}

// The frame is left to the fixture's default, because the code under test recognises a divider by
// its tag when inserting and validating.
MenuBarItem divider(const MenuBarItemTag& tag) { return itemWithTag(tag); }

// Reducing items to window IDs keeps the expected lists short and makes a failure print plain
// numbers. Order is kept, so a comparison also checks the sequence.
std::vector<WindowID> windowsOf(const std::vector<MenuBarItem>& items) {
    std::vector<WindowID> windows;
    for (const MenuBarItem& item : items) windows.push_back(item.windowID);
    return windows;
}

// A section's windows, with a missing section told apart from an empty one.
std::optional<std::vector<WindowID>> sectionWindows(const ItemCache& cache, Section section) {
    const auto found = cache.storage.find(section);
    if (found == cache.storage.end()) return std::nullopt;
    return windowsOf(found->second);
}

// The storage is filled with the always-hidden section first, so the expected 2, 3, 4, 1 can only
// come from a fixed section order and not from the order of insertion. Sections missing from the
// storage are skipped, as the cache with only window 1 shows.
TEST(ItemCacheTest, ManagedItemsRunVisibleThenHiddenThenAlwaysHidden) {
    const ItemCache cache{{{Section::alwaysHidden, {itemAt(0, 10, 1)}},
                           {Section::visible, {itemAt(900, 10, 2), itemAt(920, 10, 3)}},
                           {Section::hidden, {itemAt(500, 10, 4)}}},
                          1};
    EXPECT_EQ(windowsOf(cache.managedItems()), (std::vector<WindowID>{2, 3, 4, 1}));
    EXPECT_TRUE(ItemCache{}.managedItems().empty());
    const ItemCache onlyAlwaysHidden{{{Section::alwaysHidden, {itemAt(0, 10, 1)}}}, 1};
    EXPECT_EQ(windowsOf(onlyAlwaysHidden.managedItems()), (std::vector<WindowID>{1}));

    // An address is a section and a zero-based index within that section's own list: window 3 is
    // second in the visible list and gets 1, although the hidden and always-hidden lists also hold
    // items. A tag found in no list gives no address.
    EXPECT_EQ(cache.address(itemAt(0, 0, 3).tag), (ItemCache::Address{Section::visible, 1}));
    EXPECT_EQ(cache.address(itemAt(0, 0, 1).tag), (ItemCache::Address{Section::alwaysHidden, 0}));
    EXPECT_FALSE(cache.address(itemAt(0, 0, 9).tag));
}

// Lists run from left to right on screen, with the always-hidden divider left of the hidden one.
// Right of a divider therefore means the front of the section to its right, and left of it the
// back of the section to its left. Both dividers border the hidden section, so window 9 can land
// on either side of window 3 there.
TEST(ItemCacheTest, InsertGoesBesideItsNeighbourOrToTheNearEndOfADividersSection) {
    using Destination = MoveDestination;
    const MenuBarItem hiddenDivider = divider(MenuBarItemTag::hiddenControlItem());
    const MenuBarItem alwaysHiddenDivider = divider(MenuBarItemTag::alwaysHiddenControlItem());
    struct Case {
        std::string name;
        Destination destination;
        Section section;
        std::optional<std::vector<WindowID>> expected;  // the section's windows after inserting window 9
    };
    // The cache holds visible [1, 2], hidden [3] and no always-hidden list.
    const std::vector<Case> cases = {
        {"right of the hidden divider", Destination::rightOfItem(hiddenDivider), Section::visible,
         std::vector<WindowID>{9, 1, 2}},
        {"left of the hidden divider", Destination::leftOfItem(hiddenDivider), Section::hidden,
         std::vector<WindowID>{3, 9}},
        {"right of the always-hidden divider", Destination::rightOfItem(alwaysHiddenDivider), Section::hidden,
         std::vector<WindowID>{9, 3}},
        {"left of the always-hidden divider, list made", Destination::leftOfItem(alwaysHiddenDivider),
         Section::alwaysHidden, std::vector<WindowID>{9}},
        {"left of an item", Destination::leftOfItem(itemAt(0, 0, 2)), Section::visible, std::vector<WindowID>{1, 9, 2}},
        {"right of the last item", Destination::rightOfItem(itemAt(0, 0, 2)), Section::visible,
         std::vector<WindowID>{1, 2, 9}},
        {"right of a first item", Destination::rightOfItem(itemAt(0, 0, 1)), Section::visible,
         std::vector<WindowID>{1, 9, 2}},
        {"beside an unknown item", Destination::leftOfItem(itemAt(0, 0, 7)), Section::alwaysHidden, std::nullopt},
    };
    // Each case gets a fresh cache, since an insertion changes the lists that the next case's
    // expectation starts from.
    for (const Case& test : cases) {
        ItemCache cache{{{Section::visible, {itemAt(900, 10, 1), itemAt(920, 10, 2)}},
                         {Section::hidden, {itemAt(500, 10, 3)}}},
                        1};
        // The copy lets the unknown-neighbour case compare the whole cache. Looking at the
        // always-hidden section alone would miss an item that had been put into the visible or
        // hidden list.
        const ItemCache before = cache;
        cache.insert(itemAt(0, 10, 9), test.destination);
        EXPECT_EQ(sectionWindows(cache, test.section), test.expected) << test.name;
        if (!test.expected) {
            EXPECT_EQ(cache, before) << test.name;
        }
    }

    // A divider names its section by itself, so inserting beside it needs no existing list: even a
    // cache with no storage gains a visible list holding just window 9.
    ItemCache empty;
    empty.insert(itemAt(0, 10, 9), Destination::rightOfItem(hiddenDivider));
    EXPECT_EQ(sectionWindows(empty, Section::visible), std::vector<WindowID>{9});
}

// Equality takes in the order within a list, the recorded frames, the display and which sections
// are present. A change in any one of these must make two caches differ, even when the windows
// stay the same.
TEST(ItemCacheTest, EqualityIsOrderSensitiveAndTellsAnEmptyListFromAMissingOneAndHashingAgrees) {
    const MenuBarItem first = itemAt(900, 10, 1);
    const MenuBarItem second = itemAt(920, 10, 2);
    const ItemCache base{{{Section::visible, {first, second}}, {Section::hidden, {itemAt(500, 10, 3)}}}, 1};
    struct Case {
        std::string name;
        ItemCache other;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"the same", base, true},
        {"one list reordered", {{{Section::visible, {second, first}}, {Section::hidden, {itemAt(500, 10, 3)}}}, 1},
         false},
        {"with an empty always-hidden list",
         {{{Section::visible, {first, second}}, {Section::hidden, {itemAt(500, 10, 3)}}, {Section::alwaysHidden, {}}},
          1},
         false},
        {"another display", {base.storage, 2}, false},
        {"no display", {base.storage, std::nullopt}, false},
        {"an item moved", {{{Section::visible, {first, second}}, {Section::hidden, {itemAt(501, 10, 3)}}}, 1}, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(base == test.other, test.equal) << test.name;
        // Hashes are compared for equal caches only. Unequal caches may share a hash by chance, so
        // asserting a difference would demand more than hashing promises.
        if (test.equal) {
            EXPECT_EQ(base.hash(), test.other.hash()) << test.name;
        }
    }
}

using CacheContextTest = MenuBarItemManagerTest;

TEST_F(CacheContextTest, PlacesItemsAgainstTheDividersWithTheirTieRules) {
    // The hidden divider spans 500 to 520 (mid 510), the always-hidden one 300 to 320 (mid 310). Their windows do
    // not exist, so the frames recorded in the items count.
    const CacheContext context(ControlItemPair{itemAt(500, 20, 91), itemAt(300, 20, 92)}, 7, reader.bridging());
    // With no always-hidden divider there is nothing to separate the two concealed sections, so
    // whatever lies left of the hidden divider counts as hidden.
    const CacheContext withoutAlwaysHidden(ControlItemPair{itemAt(500, 20, 91), std::nullopt}, 7, reader.bridging());
    struct Case {
        double left;
        double width;
        Section section;
        Section withoutAlwaysHiddenSection;
    };
    const std::vector<Case> cases = {
        {520, 20, Section::visible, Section::visible},         // touches the hidden divider's right edge
        {480, 20, Section::hidden, Section::hidden},           // touches its left edge
        {320, 20, Section::hidden, Section::hidden},           // touches the always-hidden divider's right edge
        {280, 20, Section::alwaysHidden, Section::hidden},     // touches its left edge
        {0, 20, Section::alwaysHidden, Section::hidden},       // far left
        {510, 20, Section::visible, Section::visible},         // straddles, mid-point right of the divider's
        {490, 20, Section::hidden, Section::hidden},           // straddles, mid-point left of it
        {500, 20, Section::visible, Section::visible},         // mid-points equal: to the right
        {300, 20, Section::hidden, Section::hidden},           // on the always-hidden divider: to the right
        {290, 20, Section::alwaysHidden, Section::hidden},     // straddles it, mid-point left
        {250, 300, Section::hidden, Section::hidden},          // spans both dividers, mid-point between them
    };
    // A frame clear of a divider is placed by its edges, and one that overlaps it by comparing
    // mid-points. For example, 290 to 310 has mid-point 300, left of 310, and is always-hidden;
    // 250 to 550 has mid-point 400, between 310 and 510, and is hidden.
    for (const Case& test : cases) {
        const Rect frame{{test.left, 0}, {test.width, 24}};
        EXPECT_EQ(context.section(frame), test.section) << test.left << "+" << test.width;
        EXPECT_EQ(withoutAlwaysHidden.section(frame), test.withoutAlwaysHiddenSection) << test.left;
    }
    // A new context carries the display it was given but starts with empty storage: asking for a
    // section classifies a frame without adding anything to the cache.
    EXPECT_EQ(context.cache.displayID, 7u);
    EXPECT_TRUE(context.cache.storage.empty());
    EXPECT_TRUE(context.temporarilyShownItems.empty());
    EXPECT_EQ(context.alwaysHiddenControlItemBounds, std::vector<Rect>{Rect({300, 0}, {20, 24})});
    EXPECT_TRUE(withoutAlwaysHidden.alwaysHiddenControlItemBounds.empty());
}

// Real simulated windows are needed here, because the recorded frames are deliberately wrong and
// only a lookup by window ID can correct them.
TEST_F(CacheContextTest, LiveWindowFramesWinOverTheFramesRecordedInTheItems) {
    const sim::Pid owner = launchApplication("com.example.live", "Live");
    const auto windowOf = [&](const std::string& name) {
        sim::StatusItemDescription description;
        description.autosaveName = name;
        return world.statusItem(world.createStatusItem(owner, description))->window;
    };
    const WindowID dividerWindow = windowOf("Divider");
    const WindowID itemWindow = windowOf("Item");
    const Rect dividerFrame = *bridging.cgsGetScreenRectForWindow(dividerWindow);
    const Rect itemFrame = *bridging.cgsGetScreenRectForWindow(itemWindow);
    // The expectations below rest on this arrangement, so the test stops here if the simulated
    // menu bar places the two items differently.
    ASSERT_LE(itemFrame.maxX(), dividerFrame.minX()) << "the newer item stands left of the divider";

    // The items remember frames far to the right of where the windows stand now.
    const CacheContext context(ControlItemPair{itemAt(5000, 20, dividerWindow), std::nullopt}, std::nullopt,
                               reader.bridging());
    EXPECT_EQ(context.hiddenControlItemBounds, dividerFrame);
    // By the recorded frames the item at 6000 would stand right of the divider at 5000 and be
    // visible. The live frames put it on the left, so a hidden result proves they were used.
    EXPECT_EQ(context.section(itemAt(6000, 20, itemWindow)), Section::hidden);
    EXPECT_EQ(context.section(itemAt(100, 20, 99)), Section::hidden) << "a window that is gone goes by its record";
    EXPECT_FALSE(context.cache.displayID);
}

using ValidCacheItemTest = MenuBarItemManagerTest;

// A generic Control Center slot is the case that depends on more than the tag: with source process
// 42 known it is kept out, and with none it is let in. An ordinary item is valid either way, so a
// missing source process is no reason for rejection by itself.
TEST_F(ValidCacheItemTest, OnlyTheVisibleDividerAndHideableItemsEnterTheCache) {
    struct Case {
        std::string name;
        MenuBarItem item;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"visible control item", divider(MenuBarItemTag::visibleControlItem()), true},
        {"hidden control item", divider(MenuBarItemTag::hiddenControlItem()), false},
        {"always-hidden control item", divider(MenuBarItemTag::alwaysHiddenControlItem()), false},
        {"an item that must stay visible", divider(MenuBarItemTag::faceTime()), false},
        {"a resolved generic Control Center slot", itemWithTag({Namespace::controlCenter(), "Item-3", 8, 0}, 42),
         false},
        {"an unresolved generic Control Center slot",
         itemWithTag({Namespace::controlCenter(), "Item-3", 8, 0}, std::nullopt), true},
        {"a clone", itemWithTag({Namespace::string("com.example.app"), "System Status Item Clone", 8, 0}), false},
        {"another manager's spacer", itemWithTag({Namespace::string("com.other"), "Other.Spacer.1", 8, 0}), false},
        {"an ordinary item", itemWithTag({Namespace::string("com.example.app"), "Item", 8, 0}), true},
        {"an ordinary item without source process", itemWithTag({Namespace::string("com.example.app"), "Item", 8, 0},
                                                                std::nullopt), true},
    };
    for (const Case& test : cases) EXPECT_EQ(CachePass::isValidCacheItem(test.item), test.valid) << test.name;
}

// A seed of `windowID` captured at the reference date, standing for process `sourcePID`.
SourcePIDSeed seedOf(WindowID windowID, ProcessID sourcePID = 500) {
    SourcePIDSeed seed;
    seed.windowID = windowID;
    seed.sourceGeneration.pid = sourcePID;
    return seed;
}

// An overload for seeds, so that the tests can state which seeds remain, and in which order, as a
// plain list of window IDs.
std::vector<WindowID> windowsOf(const std::vector<SourcePIDSeed>& seeds) {
    std::vector<WindowID> windows;
    for (const SourcePIDSeed& seed : seeds) windows.push_back(seed.windowID);
    return windows;
}

using StoredSourcePIDSeedsTest = MenuBarItemManagerTest;

// Window 9 is stored twice, for processes 500 and 501. The reading keeps one seed per window, the
// later one, and sorts by window ID, which turns 9, 3, 9 into 3, 9.
TEST_F(StoredSourcePIDSeedsTest, TheStoredSeedsAreReadOnceInWindowOrderAndAnUnreadableSettingCountsAsEmpty) {
    // The object is made before anything is stored, and still sees the seeds: the setting is read
    // at the first request and not on construction.
    StoredSourcePIDSeeds stored(defaults);
    SourcePIDSeed::persistSeeds(std::vector<SourcePIDSeed>{seedOf(9), seedOf(3), seedOf(9, 501)}, defaults);
    EXPECT_EQ(windowsOf(stored.seeds()), (std::vector<WindowID>{3, 9}));
    EXPECT_EQ(stored.seeds().back().sourceGeneration.pid, 501) << "the later seed";

    // Once read, the seeds stay as they were; a later write to the setting does not reach an
    // object that already holds them.
    SourcePIDSeed::persistSeeds(std::vector<SourcePIDSeed>{seedOf(4)}, defaults);
    EXPECT_EQ(windowsOf(stored.seeds()), (std::vector<WindowID>{3, 9}));

    StoredSourcePIDSeeds unreadable(defaults);
    // The text is well-formed JSON, but its window ID is a string where a number is expected, so
    // decoding fails on the value and not on the syntax.
    const std::string garbage = "[{\"windowID\": \"nine\"}]";
    defaults.set("MenuBarItemManager.sourcePIDSeeds", PlistData(garbage.begin(), garbage.end()));
    EXPECT_TRUE(unreadable.seeds().empty());
    SourcePIDSeed::persistSeeds(std::vector<SourcePIDSeed>{seedOf(4)}, defaults);
    EXPECT_TRUE(unreadable.seeds().empty()) << "the empty reading is remembered";
    EXPECT_TRUE(unreadable.isRemembered());
}

// The result of an update tells whether the seeds differ from the remembered ones. Having nothing
// remembered is different from remembering an empty list, so the first empty update counts as a
// change and the second does not.
TEST_F(StoredSourcePIDSeedsTest, SeedsAreRememberedOnlyWhenTheyChange) {
    StoredSourcePIDSeeds stored(defaults);
    EXPECT_TRUE(stored.update({})) << "nothing was remembered yet";
    EXPECT_FALSE(stored.update({}));
    const std::vector<SourcePIDSeed> seeds = {seedOf(3), seedOf(9)};
    EXPECT_TRUE(stored.update(seeds));
    EXPECT_FALSE(stored.update(seeds));
    // The windows are the same as before; only the process of window 9 goes from 500 to 501. That
    // alone has to count as a change.
    EXPECT_TRUE(stored.update(std::vector<SourcePIDSeed>{seedOf(3), seedOf(9, 501)}));
    SourcePIDSeed::persistSeeds(std::vector<SourcePIDSeed>{seedOf(4)}, defaults);
    EXPECT_EQ(windowsOf(stored.seeds()), (std::vector<WindowID>{3, 9})) << "the remembered seeds, not the key";
}

using CachePassMemoryTest = MenuBarItemManagerTest;

// All three sets are filled beforehand, so a set that the reset left out would show up as not
// empty.
TEST_F(CachePassMemoryTest, AResetForgetsTheWindowMemories) {
    CachePassMemory memory;
    memory.cachedItemWindowIDs = {1, 2};
    memory.cachedCloneWindowIDs = {4};
    memory.cachedControlCenterGenericWindowIDs = {5};
    memory.resetCachedWindowState();
    EXPECT_TRUE(memory.cachedItemWindowIDs.empty());
    EXPECT_TRUE(memory.cachedCloneWindowIDs.empty());
    EXPECT_TRUE(memory.cachedControlCenterGenericWindowIDs.empty());
}

// The colon must follow directly after the namespace. "com.example" begins a known identifier but
// is followed by a dot, so it is unknown, while "com.other:Item" is followed by ":2" and counts.
// "Status" appears only after a colon, not at the beginning.
TEST(KnownItemNamespaceTest, ANamespaceIsKnownWhenAKnownIdentifierBeginsWithItAndAColon) {
    const std::set<std::string> known = {"com.example.app:Status", "com.other:Item:2"};
    const std::vector<std::pair<std::string, bool>> cases = {
        {"com.example.app", true}, {"com.other", true}, {"com.other:Item", true},
        {"com.example", false},    {"Status", false},   {"", false},
    };
    for (const auto& [namespaceText, isKnown] : cases) {
        EXPECT_EQ(hasKnownItemOfNamespace(known, namespaceText), isKnown) << namespaceText;
    }
}

}  // namespace
}  // namespace vell::test
