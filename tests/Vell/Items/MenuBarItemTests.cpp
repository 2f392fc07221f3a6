/*
 * Follows an item from the record of its window to the questions asked of it later. The reader
 * turns a window record and an optional source process into an item, choosing the tag's namespace
 * from the title, the source, the owner or, failing these, a UUID remembered for that window.
 * Further tests cover bundle identifiers, equality, texts and the current frame. The last group
 * checks three ways of asking whether an item can move, which differ for Control Center slots
 * without a known source. Applications, windows and settings come from the fixture's simulated
 * world.
 */
#include "tests/Vell/Items/MenuBarItemFixture.h"

#include "Vell/Foundation/Defaults.h"
#include "tests/Support/ResourceBundle.h"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

namespace vell::test {
namespace {

using Namespace = MenuBarItemTag::Namespace;

Namespace named(const char* text) { return Namespace::string(text); }

// Building an item from a window record: which namespace the window gets.

TEST_F(MenuBarItemTest, BuildsTheTagAndCopiesTheWindowRecord) {
    const WindowInfo window = windowRecord(app, "Clock");
    const MenuBarItem item = reader.resolved(window, app);
    EXPECT_EQ(item.tag.namespace_, named("com.example.app"));
    EXPECT_EQ(item.tag.title, "Clock");
    EXPECT_EQ(item.tag.windowID, window.windowID);
    EXPECT_EQ(item.tag.instanceIndex, 0);
    EXPECT_EQ(item.windowID, window.windowID);
    EXPECT_EQ(item.ownerPID, app);
    EXPECT_EQ(item.sourcePID, app);
    EXPECT_EQ(item.bounds, window.bounds);
    EXPECT_EQ(item.title, "Clock");
    EXPECT_TRUE(item.isOnScreen);

    // A window without a title gives an empty title in the tag, while the item keeps the
    // difference between no title and an empty one. The third argument is the instance index.
    const MenuBarItem untitled = reader.resolved(windowRecord(app, std::nullopt), std::nullopt, 2);
    EXPECT_EQ(untitled.tag.title, "");
    EXPECT_EQ(untitled.title, std::nullopt);
    EXPECT_EQ(untitled.tag.instanceIndex, 2);
}

TEST_F(MenuBarItemTest, ADividerHostedByControlCenterOrOwnedByTheApplicationIsTheApplicationsOwn) {
    const sim::Pid source = launchApplication("com.example.source", "Source");
    // The title wins over the source here: without that rule the divider would be filed under
    // com.example.source.
    EXPECT_EQ(reader.resolved(windowRecord(controlCenter, "Vell.ControlItem.Hidden"), source).tag.namespace_,
              Namespace::ownApp());
    EXPECT_EQ(reader.resolved(windowRecord(ownPid(), "Vell.ControlItem.Visible"), std::nullopt).tag.namespace_,
              Namespace::ownApp());
    // Another application may not claim the application's dividers.
    EXPECT_EQ(reader.resolved(windowRecord(app, "Vell.ControlItem.Hidden"), std::nullopt).tag.namespace_,
              named("com.example.app"));
}

TEST_F(MenuBarItemTest, TheSourceApplicationNamesTheItemBeforeTheWindowsOwner) {
    const sim::Pid source = launchApplication("com.example.source", "Source");
    // Control Center is the owner by process and by name, and still the source decides.
    EXPECT_EQ(reader.resolved(windowRecord(controlCenter, "Item-0", "Control Center"), source).tag.namespace_,
              named("com.example.source"));
    // A source that has quit falls back to the owner.
    EXPECT_EQ(reader.resolved(windowRecord(controlCenter, "Item-0", "Control Center"), kNoProcess).tag.namespace_,
              Namespace::controlCenter());
}

TEST_F(MenuBarItemTest, ApplicationsWithoutBundleIdentifierAreNamedByOwnerNameThenLocalizedName) {
    const sim::Pid helper = launchApplication("", "Helper Process");
    const sim::Pid nameless = launchApplication("", "");
    // A source without an identifier is named by its localized name or else gets the null
    // namespace; it does not fall back to Control Center. An owner is named by the window record's
    // owner name first, "helperd" before "Helper Process". With no application at all, the owner
    // name alone is enough.
    const struct {
        const char* scene;
        WindowInfo window;
        std::optional<ProcessID> source;
        Namespace expected;
    } cases[] = {
        {"source without identifier", windowRecord(controlCenter, "Item-0"), helper, named("Helper Process")},
        {"source without any name", windowRecord(controlCenter, "Item-0"), nameless, Namespace::null()},
        {"owner with owner name", windowRecord(helper, "Item-0", "helperd"), std::nullopt, named("helperd")},
        {"owner without owner name", windowRecord(helper, "Item-0"), std::nullopt, named("Helper Process")},
        {"owner without any name", windowRecord(nameless, "Item-0"), std::nullopt, Namespace::null()},
        {"no application, owner name", windowRecord(kNoProcess, "Item-0", "GamePolicyAgent"), std::nullopt,
         named("GamePolicyAgent")},
    };
    for (const auto& [scene, window, source, expected] : cases) {
        SCOPED_TRACE(scene);
        EXPECT_EQ(reader.resolved(window, source).tag.namespace_, expected);
    }
}

TEST_F(MenuBarItemTest, AnUnnamedWindowKeepsItsUUIDNamespaceUntilPruned) {
    // Neither a running process nor an owner name is there to name this window, which leaves the
    // UUID.
    const WindowInfo window = windowRecord(kNoProcess, "Item-0");
    const Namespace first = reader.resolved(window, std::nullopt).tag.namespace_;
    ASSERT_EQ(first.kind(), Namespace::Kind::uuid);
    // Resolving the same window again has to give the same UUID, or the item would seem to be a
    // new one at each reading.
    EXPECT_EQ(reader.resolved(window, std::nullopt).tag.namespace_, first);

    const WindowInfo other = windowRecord(kNoProcess, "Item-0");
    const Namespace second = reader.resolved(other, std::nullopt).tag.namespace_;
    ASSERT_EQ(second.kind(), Namespace::Kind::uuid);
    EXPECT_NE(second, first);

    // The argument lists the windows to keep, not those to drop. The first window therefore keeps
    // its UUID, and the other one gets a fresh one when it is next resolved.
    reader.namespaceUUIDs().prune({window.windowID});
    EXPECT_EQ(reader.resolved(window, std::nullopt).tag.namespace_, first);
    EXPECT_NE(reader.resolved(other, std::nullopt).tag.namespace_, second);
}

TEST_F(MenuBarItemTest, AnItemForOneOfTheApplicationsOwnWindows) {
    sim::StatusItemDescription spacer;
    spacer.autosaveName = "Vell.Spacer.1";
    spacer.length = 20;
    // The window has to exist in the simulated world, because ownWindow() is given only a number
    // and looks the rest up.
    const WindowID window = world.statusItem(world.createStatusItem(ownPid(), spacer))->window;

    const auto item = reader.ownWindow(window);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tag.namespace_, Namespace::ownApp());
    EXPECT_EQ(item->tag.title, "Vell.Spacer.1");
    EXPECT_EQ(item->sourcePID, ownPid());
    EXPECT_EQ(item->bounds, world.windows().find(window)->bounds);

    world.closeWindow(window);
    // Once the window is closed the lookup gives no item, so callers have to check the result.
    EXPECT_FALSE(reader.ownWindow(window));
}

// The bundle identifier of a running application.

TEST(MenuBarItemBundleIdentifierTest, ReportedElseFromTheBundleOnDiskThroughTheAliases) {
    const ResourceBundle agent("at.obdev.littlesnitch.agent");
    const ResourceBundle plain("com.example.ondisk");
    // The first row has both a reported identifier and a bundle, and the reported one wins.
    // Aliases apply to either origin: the identifier ending in ".agent" loses that ending whether
    // it was reported or read from disk. Without a readable bundle there is no identifier.
    const struct {
        const char* scene;
        std::optional<std::string> reported;
        std::optional<std::string> bundlePath;
        std::optional<std::string> expected;
    } cases[] = {
        {"reported", "com.example.app", plain.path().string(), "com.example.app"},
        {"reported alias", "at.obdev.littlesnitch.agent", std::nullopt, "at.obdev.littlesnitch"},
        {"bundle on disk", std::nullopt, plain.path().string(), "com.example.ondisk"},
        {"alias on disk", std::nullopt, agent.path().string(), "at.obdev.littlesnitch"},
        {"no location", std::nullopt, std::nullopt, std::nullopt},
        {"no bundle at the location", std::nullopt, "/nonexistent/Helper.app", std::nullopt},
    };
    for (const auto& [scene, reported, bundlePath, expected] : cases) {
        SCOPED_TRACE(scene);
        RunningApplication application;
        application.bundleIdentifier = reported;
        application.bundlePath = bundlePath;
        EXPECT_EQ(MenuBarItem::bundleIdentifier(application), expected);
    }
}

TEST_F(MenuBarItemTest, AWindowOfAnApplicationThatReportsNoIdentifierIsNamedByItsBundle) {
    const ResourceBundle bundle("com.example.ondisk");
    const sim::Pid helper = launchApplication("", "Helper", bundle.path().string());
    // The bundle on disk is asked before the localized name, otherwise the namespace would be
    // "Helper".
    EXPECT_EQ(itemOf(helper, "Item-0").tag.namespace_, named("com.example.ondisk"));
}

// Identity and text forms.

TEST_F(MenuBarItemTest, TheWindowInTheTagCountsOutsideWellKnownNamespacesOnly) {
    // Works on a copy and changes the window in the tag only. The item's own windowID stays the
    // same, so a difference found below can come only from the tag.
    const auto withTagWindow = [](MenuBarItem item, WindowID tagWindow) {
        item.tag.windowID = tagWindow;
        return item;
    };
    const MenuBarItem controlCenterItem = itemOf(controlCenter, "WiFi");
    EXPECT_EQ(withTagWindow(controlCenterItem, 1), withTagWindow(controlCenterItem, 2));
    EXPECT_EQ(withTagWindow(controlCenterItem, 1).hash(), withTagWindow(controlCenterItem, 2).hash());

    const MenuBarItem appItem = itemOf(app, "Clock");
    EXPECT_NE(withTagWindow(appItem, 1), withTagWindow(appItem, 2));

    // Position and source process are part of an item's identity too, although the tag stays the
    // same in both changed copies.
    MenuBarItem moved = appItem;
    moved.bounds.origin.x += 1;
    EXPECT_NE(moved, appItem);
    MenuBarItem unresolved = appItem;
    unresolved.sourcePID.reset();
    EXPECT_NE(unresolved, appItem);

    const std::unordered_set<MenuBarItem> items{controlCenterItem, withTagWindow(controlCenterItem, 7), appItem};
    // Three items go in, and the two from Control Center differ only in the tag's window, which
    // leaves two.
    EXPECT_EQ(items.size(), 2u);
}

TEST_F(MenuBarItemTest, DescriptionsForMenusAndLogs) {
    const MenuBarItem item = itemOf(app, "Clock");
    const std::string tag = "com.example.app:Clock (windowID: " + std::to_string(item.windowID) + ")";
    EXPECT_EQ(item.description(workspace), "Example (" + tag + ")");
    // The window number stands here twice: once inside the tag's own text and once added for the
    // item.
    EXPECT_EQ(item.logDescription(), "<" + tag + " (windowID: " + std::to_string(item.windowID) + ")>");
}

TEST_F(MenuBarItemTest, TheCurrentFrameComesFromTheWindowServerWhileTheWindowExists) {
    const sim::StatusItemID statusItem = addItem(app, "Clock", 10);
    WindowInfo window = windowRecord(app, "Clock");
    window.windowID = windowOf(statusItem).number;
    // A frame that is wrong on purpose: it shows whether currentBounds() asks the window server or
    // repeats the record.
    window.bounds = makeRect(0, 0, 1, 1);
    const MenuBarItem item = reader.resolved(window, app);
    EXPECT_EQ(item.currentBounds(reader.bridging()), frameOf(statusItem));

    world.removeStatusItem(statusItem);
    // With the window gone, the frame kept in the item is the answer, so callers get a rectangle
    // either way, though perhaps an outdated one.
    EXPECT_EQ(item.currentBounds(reader.bridging()), makeRect(0, 0, 1, 1));
}

// Movability.

class MenuBarItemMovabilityTest : public MenuBarItemTest {
protected:
    // Takes any property list value, so that a test can also store one of the wrong type.
    void setPostMoveEventsToWindowOwner(PlistValue value) {
        defaults.set(Defaults::rawValue(Defaults::Key::postMoveEventsToWindowOwner), std::move(value));
    }

    // A numbered Control Center slot; with a source process found after its tag was made.
    MenuBarItem genericSlot(std::optional<ProcessID> source) {
        // Resolved without a source on purpose: given one, the reader would name the slot after
        // that application, and it would no longer carry Control Center's namespace. The source is
        // added afterwards, which leaves the tag alone.
        MenuBarItem slot = reader.resolved(windowRecord(controlCenter, "Item-3"), std::nullopt);
        slot.sourcePID = source;
        return slot;
    }

    // The slot's window counts as reachable on the first list and not on the second, which starts
    // at x = 2000.
    const std::vector<Rect> screens{makeRect(0, 0, 1512, 982)};
    const std::vector<Rect> otherScreens{makeRect(2000, 0, 1000, 800)};
};

TEST_F(MenuBarItemMovabilityTest, ImmovableSystemItemsNeverMove) {
    const MenuBarItem clock = itemOf(controlCenter, "Clock");
    EXPECT_FALSE(clock.isMovable());
    EXPECT_FALSE(clock.isMovableWithResolvedSource());
    EXPECT_FALSE(clock.isMovable(screens));
}

TEST_F(MenuBarItemMovabilityTest, ResolvedAndOrdinaryItemsMove) {
    for (const MenuBarItem& item : {genericSlot(app), itemOf(app, "Clock"), itemOf(controlCenter, "BentoBox-1")}) {
        SCOPED_TRACE(item.logDescription());
        // The strictest conditions: the setting is off and, further down, the list of screens is
        // empty. Neither matters for items that are no numbered slot or whose source is known.
        setPostMoveEventsToWindowOwner(false);
        EXPECT_TRUE(item.isMovable());
        EXPECT_TRUE(item.isMovableWithResolvedSource());
        EXPECT_TRUE(item.isMovable(std::span<const Rect>()));
    }
    // Both halves are needed: a numbered slot under Control Center and a known source. An
    // application's own "Item-3" has a source but the wrong namespace.
    EXPECT_TRUE(genericSlot(app).isResolvedControlCenterGenericItem());
    EXPECT_FALSE(genericSlot(std::nullopt).isResolvedControlCenterGenericItem());
    EXPECT_FALSE(itemOf(app, "Item-3").isResolvedControlCenterGenericItem());
}

TEST_F(MenuBarItemMovabilityTest, AnUnresolvedGenericSlotFollowsTheSettingAndTheScreens) {
    const MenuBarItem slot = genericSlot(std::nullopt);
    // This form needs the source whatever the setting says, as the last line of the test confirms
    // with the setting off.
    EXPECT_FALSE(slot.isMovableWithResolvedSource());

    // Missing setting: the move entry goes ahead, the layout editor only for a slot it can reach.
    EXPECT_TRUE(slot.isMovable());
    EXPECT_TRUE(slot.isMovable(screens));
    EXPECT_FALSE(slot.isMovable(otherScreens));
    EXPECT_FALSE(slot.isMovable(std::span<const Rect>()));

    setPostMoveEventsToWindowOwner(true);
    EXPECT_TRUE(slot.isMovable());
    EXPECT_TRUE(slot.isMovable(screens));

    // Text in place of a boolean acts like a missing setting and not like "off". Only a stored
    // false stops the slot from moving.
    setPostMoveEventsToWindowOwner(std::string("no"));
    EXPECT_TRUE(slot.isMovable());
    EXPECT_TRUE(slot.isMovable(screens));

    setPostMoveEventsToWindowOwner(false);
    EXPECT_FALSE(slot.isMovable());
    EXPECT_FALSE(slot.isMovable(screens));
    EXPECT_FALSE(slot.isMovableWithResolvedSource());
}

}  // namespace
}  // namespace vell::test
