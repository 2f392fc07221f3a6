/*
 * Plays drags of menu bar items onto the layout bars against a simulated menu bar, and checks
 * where the items land, which bars stay frozen, what is logged and which alerts are shown. A drop
 * gives its answer at once, but the move it starts runs only when runMoves advances virtual time,
 * so a test can look at the bar in between. Refused drags must leave the order as it was and let
 * the bars go. Two table tests at the end need no fixture: they call the functions that choose a
 * drop's anchor, merge item lists and pick an owner's bundle identifier.
 */
#include "tests/Vell/App/LayoutBarMoveFixture.h"

#include "Vell/Foundation/BundleProperties.h"
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "Vell/Items/NonHostBundleIdentifier.h"
#include "Vell/Items/OwnBundleIdentifier.h"
#include "Vell/UI/Layout/GroupMoveStabilizationError.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Section = MenuBarSectionName;

// The count is capped at the size of the list, so a section with too few items is returned whole
// and fails the comparison instead of being read past its end: two titles with a count of 3 give
// two.
std::vector<std::string> leadingTitles(const std::vector<std::string>& titles, std::size_t count) {
    return {titles.begin(), titles.begin() + static_cast<std::ptrdiff_t>(std::min(count, titles.size()))};
}

// A drop takes the dragged view's new place: c dropped on a stands before it, so it goes left of a.
TEST_F(LayoutBarMoveTest, AnItemDroppedBetweenItemsGoesLeftOfTheOneThatNowFollowsIt) {
    // MoveAction says only that the bar took the drop. Nothing has been moved yet, which is why
    // the next two checks must stand before runMoves.
    EXPECT_EQ(dragAndDrop(Section::visible, windowOf(items.at("c")).number, Section::visible,
                          windowOf(items.at("a")).number),
              Qt::MoveAction);
    EXPECT_TRUE(bar(Section::visible).isStabilizing());
    EXPECT_TRUE(isFrozen(Section::visible)) << "the bar holds the drop's arrangement while the move runs";
    runMoves();
    // Only the first three titles are compared because the visible section holds other items too,
    // the clock among them.
    EXPECT_EQ(leadingTitles(cachedTitles(Section::visible), 3), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_FALSE(bar(Section::visible).isStabilizing());
    EXPECT_FALSE(isFrozen(Section::visible));
    EXPECT_THAT(paddingLines.sinceLastLook(), IsEmpty());
}

// The members go in list order: the dragged one to the drop position, the other right of it.
TEST_F(LayoutBarMoveTest, AGroupMovesTogetherToTheDropPositionInListOrder) {
    // The group is made of b and c, but only c is dragged below. Moving c alone would give c, a,
    // b; finding b in second place shows that the whole group moved.
    ASSERT_TRUE(managers->itemGroupManager().createGroup(std::nullopt,
                                                         std::vector{cached(items.at("b")), cached(items.at("c"))}));
    EXPECT_EQ(dragAndDrop(Section::visible, windowOf(items.at("c")).number, Section::visible,
                          windowOf(items.at("a")).number),
              Qt::MoveAction);
    runMoves();
    EXPECT_EQ(leadingTitles(cachedTitles(Section::visible), 3), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_FALSE(bar(Section::visible).isStabilizing());
    EXPECT_FALSE(isFrozen(Section::visible));
    // A group's move counts as the person's own move, just as a single drop does, and so leaves
    // its time behind.
    EXPECT_TRUE(manager.moves().lastUserMoveOperationTimestamp().get());
    EXPECT_THAT(paddingLines.sinceLastLook(), IsEmpty());
}

// An empty bar has no neighbour to aim at: the item goes left of the section's divider, which is revealed for it.
// (The items of one application make a group of their own, so the item dropped here is another's.)
TEST_F(LayoutBarMoveTest, AnItemDroppedIntoAnEmptyBarGoesLeftOfItsSectionsDivider) {
    const sim::StatusItemID solo = addItem(launch("com.example.solo"), "solo", 0.3);
    // The section exists only once the setting is on. The setting has to take effect before the
    // cache is refreshed, or the bar would not yet reflect it.
    advanced.enableAlwaysHiddenSection.set(true);
    settle();
    refreshCache();
    // With any view in the bar the drop could aim at a neighbour, and the path through the divider
    // would go untested.
    ASSERT_TRUE(bar(Section::alwaysHidden).container().arrangedViews().empty());
    // An alert here would be modal and hold up the test, so the answering has to be in place
    // before the drop. The empty list checked below then proves that none came up.
    answerAlerts();
    // Without a target the drop point is 10 short of the bar's width: (890, 24) in a bar 900 wide.
    EXPECT_EQ(dragAndDrop(Section::visible, windowOf(solo).number, Section::alwaysHidden, std::nullopt),
              Qt::MoveAction);
    runMoves();
    EXPECT_EQ(cachedTitles(Section::alwaysHidden), std::vector<std::string>{"solo"});
    EXPECT_FALSE(isFrozen(Section::alwaysHidden));
    EXPECT_FALSE(isFrozen(Section::visible));
    EXPECT_THAT(alerts, IsEmpty());
    EXPECT_THAT(paddingLines.sinceLastLook(),
                ElementsAre("INFO Revealing hidden section + always-hidden section to bring the always-hidden section "
                            "divider onscreen for the editor drag"));
}

// A drop of the application's own icon on another section is refused with an explanation. No item
// may move, neither at once nor later, and the bars must return to what the cache holds.
TEST_F(LayoutBarMoveTest, VellsOwnIconStaysInTheVisibleSectionAndTheSheetSaysSo) {
    // A bar that is shown gets its alert as a sheet, a child widget that does not block. The test
    // can therefore find it after the drop has returned and press its button itself, without
    // answerAlerts.
    bar(Section::hidden).show();
    const auto before = order();
    const WindowID ownIcon = dividerWindow(Section::visible);
    const std::vector<MenuBarItem> hidden = manager.itemCache.get().items(Section::hidden);
    // The drop aims at the second hidden item, so index 1 must exist.
    ASSERT_GE(hidden.size(), 2u);
    EXPECT_EQ(dragAndDrop(Section::visible, ownIcon, Section::hidden, hidden[1].windowID), Qt::IgnoreAction);
    auto* sheet = bar(Section::hidden).findChild<QWidget*>("alert");
    ASSERT_NE(sheet, nullptr);
    const std::string name = displayName();
    EXPECT_EQ(sheet->findChild<QLabel*>("alertMessage")->text().toStdString(), "Cannot move " + name + " icon.");
    EXPECT_EQ(sheet->findChild<QLabel*>("alertInformativeText")->text().toStdString(),
              "The " + name + " icon must always remain in the visible section.");
    sheet->findChild<QPushButton*>("alertButton1")->click();
    // Two seconds of virtual time give a move wrongly started by the refused drop the chance to
    // show itself in the order.
    runMoves(std::chrono::seconds(2));
    EXPECT_EQ(order(), before);
    EXPECT_FALSE(isFrozen(Section::hidden));
    EXPECT_FALSE(isFrozen(Section::visible));
    EXPECT_NE(viewOf(Section::visible, ownIcon), nullptr) << "the bars show the cache again";
}

// The badge moves no item: the placement of new items follows its new neighbours, and both bars show the cache.
TEST_F(LayoutBarMoveTest, ADroppedNewItemsBadgeMovesThePlacementOfNewItems) {
    LayoutBarArrangedWidget* badge = nullptr;
    // The badge stands for no item and has no window, so viewOf cannot find it; it is told by its
    // kind.
    for (LayoutBarArrangedWidget* view : bar(Section::hidden).container().arrangedViews()) {
        if (view->kind().isNewItemsBadge()) badge = view;
    }
    ASSERT_NE(badge, nullptr) << "new items go to the hidden section at first";
    const auto before = order();
    // The driver has to exist before the press, because the drag begins while the mouse move is
    // being delivered.
    DragDriver hand;
    pressAndStartDrag(*badge);
    hand.moveOver(bar(Section::visible), middleInBar(Section::visible, *viewOf(Section::visible,
                                                                              windowOf(items.at("b")).number)));
    EXPECT_EQ(hand.drop(), Qt::MoveAction);
    // Dropped beside b, the badge should leave both the visible section's key and an anchor, so
    // that new items have a neighbour to go by and not just a section.
    const NewItemsPlacement placement = manager.layoutStore().newItemsPlacement().get();
    EXPECT_EQ(placement.sectionKey, "visible");
    EXPECT_TRUE(placement.anchorIdentifier);
    EXPECT_FALSE(isFrozen(Section::visible));
    EXPECT_FALSE(isFrozen(Section::hidden));
    // The views are searched afresh instead of asking the badge found earlier, since the drop
    // rebuilds the bars from the cache.
    bool shownInVisible = false;
    for (const LayoutBarArrangedWidget* view : bar(Section::visible).container().arrangedViews()) {
        shownInVisible = shownInVisible || view->kind().isNewItemsBadge();
    }
    EXPECT_TRUE(shownInVisible) << "rebuilt from the cache with the new placement";
    runMoves(std::chrono::seconds(2));
    EXPECT_EQ(order(), before);
}

// While a move of the bar runs it takes no drag, and a bar another drag froze takes none but that drag.
TEST_F(LayoutBarMoveTest, ABarTakesNoOtherDragWhileAMoveRunsOrAnotherDragHoldsIt) {
    LayoutBarArrangedWidget* a = viewOf(Section::visible, windowOf(items.at("a")).number);
    LayoutBarArrangedWidget* b = viewOf(Section::visible, windowOf(items.at("b")).number);
    // The two drags differ only in their source view, which is what the bar has to tell them apart
    // by.
    const DraggingInfo fromA{.sourceView = a, .location = {10, 10}};
    const DraggingInfo fromB{.sourceView = b, .location = {10, 10}};
    LayoutBarPaddingView& hidden = bar(Section::hidden);
    // Entering is enough to freeze the bar: from here on it belongs to the drag of a, until that
    // drag leaves.
    EXPECT_EQ(hidden.draggingEntered(fromA), Qt::MoveAction);
    EXPECT_TRUE(isFrozen(Section::hidden));
    EXPECT_EQ(hidden.draggingEntered(fromB), Qt::IgnoreAction) << "frozen by the drag of a";
    EXPECT_EQ(hidden.draggingUpdated(fromB), Qt::IgnoreAction);
    EXPECT_FALSE(hidden.performDragOperation(fromB));
    hidden.draggingExited(fromA);
    EXPECT_FALSE(isFrozen(Section::hidden)) << "a bar the drag did not start in lets go when it leaves";

    // This move is started without a drag. The visible bar now refuses even a, one of its own
    // views, because a move is running.
    drop(Section::visible, cached(items.at("c")), MoveDestination::leftOfItem(cached(items.at("a"))));
    EXPECT_EQ(bar(Section::visible).draggingEntered(fromA), Qt::IgnoreAction);
    // The started move is run to its end so that it does not outlast the test.
    runMoves();
}

// An item macOS keeps in place must be refused before any drag begins: the person gets an alert
// naming the item, and the log gets one line with the reason and the item's identifiers.
TEST_F(LayoutBarMoveTest, AnImmovableItemsDragIsRefusedWithTheReason) {
    answerAlerts();
    // The lines are collected from before the press, as the refusal is logged while the press and
    // the first movement are handled.
    CategoryLogLines viewLines{"LayoutBarItemView"};
    // The clock is looked up by its title to get its window. If none is cached, window 0 makes
    // cachedWindow report a failure.
    const MenuBarItem clock = cachedWindow([&] {
        for (const MenuBarItem& item : manager.itemCache.get().items(Section::visible)) {
            if (item.tag.title == "Clock") return item.windowID;
        }
        return WindowID{0};
    }());
    DragDriver hand;
    pressAndStartDrag(*viewOf(Section::visible, clock.windowID));
    EXPECT_TRUE(hand.begun().empty());
    EXPECT_THAT(alerts, ElementsAre(ShownAlert{"Menu bar item is not movable.",
                                               "macOS prohibits \"" + clock.displayName(platform.workspace()) + "\" from being moved."}));
    const auto lines = viewLines.sinceLastLook();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front(), "ERROR Move refused for " + clock.logDescription() +
                                 ": static immovable system item; uniqueIdentifier=" + clock.tag.tagIdentifier() +
                                 ", windowID=" + std::to_string(clock.windowID) + ", sourcePID=" +
                                 (clock.sourcePID ? std::to_string(*clock.sourcePID) : "nil") +
                                 ", ownerPID=" + std::to_string(clock.ownerPID));
}

// A generic Control Center slot whose owner the item service did not name is named by Control Center's
// accessibility tree; its confident identity makes the alias that carries the owner, and the drag starts at once.
TEST_F(LayoutBarMoveTest, AnUnidentifiedControlCenterSlotIsNamedThroughAccessibilityAndItsDragStarts) {
    const sim::Pid hosted = launch("com.example.hosted");
    const sim::Pid controlCenter = world.processWithBundleIdentifier("com.apple.controlcenter")->pid;
    sim::StatusItemDescription description;
    description.length = 30;
    // Control Center owns the slot's window, while the item in it belongs to the hosted
    // application. The process that owns the window therefore does not tell whose item it is.
    description.hostedFor = hosted;
    const sim::StatusItemID slot = world.createStatusItem(controlCenter, description);
    settle();
    world.plantAccessibilityAttribute(sim::AccessibilityElement::statusItem(controlCenter, slot), "AXIdentifier",
                                      "com.example.hosted");
    const WindowID window = windowOf(slot).number;
    answerEveryItem();
    // This answer must come after answerEveryItem, which would otherwise name the owner. For the
    // same reason refreshCache is not used here: it calls answerEveryItem again before its cache
    // pass.
    answer(window, std::nullopt);
    finish(manager.cacheItemsRegardless(std::nullopt, CacheOptions{.skipRecentMoveCheck = true,
                                                                   .resolveSourcePID = true}));
    settle();
    const MenuBarItem cachedSlot = cachedWindow(window);
    // Both conditions are needed for the path under test: with a known source process or a tag of
    // its own, the slot would not have to be identified through accessibility.
    ASSERT_FALSE(cachedSlot.sourcePID);
    ASSERT_TRUE(cachedSlot.tag.isControlCenterGenericItem());
    CategoryLogLines viewLines{"LayoutBarItemView"};
    answerAlerts();

    LayoutBarArrangedWidget* view = nullptr;
    // The section the slot was cached in is not assumed, so every bar is searched. viewOf would
    // report a failure for each bar without it.
    for (const Section section : kAllMenuBarSectionNames) {
        for (LayoutBarArrangedWidget* shown : bar(section).container().arrangedViews()) {
            if (shown->kind().item && shown->kind().item->windowID == window) view = shown;
        }
    }
    ASSERT_NE(view, nullptr);
    DragDriver hand;
    pressAndStartDrag(*view);

    EXPECT_THAT(alerts, IsEmpty());
    EXPECT_EQ(hand.begun().size(), 1u) << "the drag starts in the same event";
    ASSERT_TRUE(view->kind().item);
    // The same view now carries the alias: source process and namespace are those of the hosted
    // application, while window and title stay those of the cached slot.
    const MenuBarItem alias = *view->kind().item;
    EXPECT_EQ(alias.sourcePID, std::optional<ProcessID>(hosted));
    EXPECT_EQ(alias.tag.namespace_, MenuBarItemTag::Namespace::string("com.example.hosted"));
    EXPECT_EQ(alias.tag.windowID, std::optional<WindowID>(window));
    EXPECT_EQ(alias.tag.title, cachedSlot.tag.title);
    EXPECT_THAT(viewLines.sinceLastLook(),
                ElementsAre("INFO Move enabled for " + cachedSlot.logDescription() +
                            " via AX-correlated identity: re-tagged as " + alias.tag.tagIdentifier() +
                            " (sourcePID=" + std::to_string(hosted) + "); windowID=" + std::to_string(window)));
    // Only the start of the drag matters here, so it is ended without a drop.
    hand.cancel();
}

// The search starts beside the drop index and goes outward in one direction. It passes over empty
// entries and generic Control Center slots without a source process, and gives nothing when it
// runs off the list. In the third case it goes left from index 2: Item-3 at 1 has no source and is
// passed, so the clock at 0 is the anchor.
TEST(LayoutBarDropAnchorTest, TheNearestUsableNeighbourIsTakenAndUnreliableSlotsPassedOver) {
    const auto app = [](std::string title) {
        return itemWithTag({MenuBarItemTag::Namespace::string("com.example.app"), std::move(title), 1, 0});
    };
    const auto controlCenter = [](std::string title, std::optional<ProcessID> source) {
        return itemWithTag({MenuBarItemTag::Namespace::controlCenter(), std::move(title), 2, 0}, source);
    };
    const MenuBarItem clock = itemWithTag(MenuBarItemTag::clock(), std::nullopt);
    const MenuBarItem slot = controlCenter("Item-3", std::nullopt);
    // The title is the same as the slot's above; the known source process alone makes it usable as
    // an anchor.
    const MenuBarItem resolvedSlot = controlCenter("Item-3", 42);
    const MenuBarItem namedSlot = controlCenter("Item-3a", std::nullopt);
    const MenuBarItem other = controlCenter("Battery", std::nullopt);
    // An empty entry stands for the badge, which takes up a place in the bar but is no item to aim
    // at.
    const std::optional<MenuBarItem> badge;
    struct Case {
        const char* what;
        std::vector<std::optional<MenuBarItem>> slots;
        std::ptrdiff_t dropIndex;
        bool searchingRight;
        std::optional<std::string> expected;  // the title of the anchor
    };
    const std::vector<Case> cases = {
        {"the end of the bar", {app("A"), app("B")}, 1, true, std::nullopt},
        {"only the badge right", {app("A"), app("D"), badge}, 1, true, std::nullopt},
        {"left, nearest first: the unresolved slot passed, then the clock", {clock, slot, app("D")}, 2, false, "Clock"},
        {"a resolved slot", {resolvedSlot, app("D")}, 1, false, "Item-3"},
        {"a title that is no slot's", {namedSlot, app("D")}, 1, false, "Item-3a"},
        {"another Control Center item", {app("D"), other}, 0, true, "Battery"},
        {"the drop's own slot is never one", {app("D")}, 0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<MenuBarItem> anchor =
            LayoutBarPaddingView::nearestAnchorItem(c.slots, c.dropIndex, c.searchingRight);
        EXPECT_EQ(anchor ? std::optional(anchor->tag.title) : std::nullopt, c.expected) << c.what;
    }
    const MenuBarItem a = app("A");
    const MenuBarItem b = app("B");
    // The second B gets a window number of its own and is still recognised as the B already in the
    // first list. C is not in that list, so both of its copies are kept.
    MenuBarItem bAgain = app("B");
    bAgain.windowID = 9;
    const MenuBarItem c = app("C");
    std::vector<std::string> merged;
    for (const MenuBarItem& item : LayoutBarPaddingView::mergedItems({a, b}, std::vector{bAgain, c, c})) {
        merged.push_back(item.tag.title);
    }
    EXPECT_EQ(merged, (std::vector<std::string>{"A", "B", "C", "C"})) << "repeats of the second list stay";
    EXPECT_STREQ(GroupMoveStabilizationError().what(), "Couldn't confirm that the group settled into place.");
}

// The texts are tried in order, and the first that qualifies wins. In the third case "Wi-Fi" has
// no full stop and the title names a host, so the help text is taken. In the fourth the identifier
// is the application's own and is passed over in favour of a later text.
TEST(LayoutBarDropAnchorTest, TheOwnerNamedIsTheFirstTextWithAFullStopThatNamesNoHostAndNotVell) {
    const std::vector<std::string_view> hosts = {"com.apple.controlcenter", "com.apple.systemuiserver"};
    struct Case {
        std::vector<std::optional<std::string>> texts;  // identifier, title, help
        std::optional<std::string> owner;
    };
    const std::vector<Case> cases = {
        {{"com.example.owner", "Owner", std::nullopt}, "com.example.owner"},
        {{std::nullopt, "com.apple.controlcenter", std::nullopt}, std::nullopt},
        {{"Wi-Fi", "com.apple.systemuiserver", "com.example.help"}, "com.example.help"},
        {{bundleIdentifier(), std::nullopt, "com.example.later"}, "com.example.later"},
        {{std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The first text labels a failing case, with "-" where there is none.
        EXPECT_EQ(nonHostBundleIdentifier(c.texts, hosts), c.owner) << c.texts[0].value_or("-");
    }
}

}  // namespace
}  // namespace vell::test
