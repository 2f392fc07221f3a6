/*
 * Checks how the world lays out status items and keeps their windows, stored defaults and owners
 * in step. Items are packed leftwards from the display's right edge in order of stored position,
 * so a change of length, position or visibility shifts the neighbours on the left. The tests
 * change the world directly and read the frames at once, without settling the loop. A second
 * fixture tries the layout on a display with a notch.
 */
#include "tests/Simulator/WorldFixture.h"

#include <gmock/gmock.h>

namespace vell::sim::test {
namespace {

using ::testing::ElementsAre;

class WorldStatusBarTest : public WorldTest {
protected:
    DisplayID display = world.attachDisplay(plainDisplay());
    Pid clock = launch("com.apple.controlcenter");
    Pid alpha = launch("com.example.alpha");
    Pid beta = launch("com.example.beta");
};

// A smaller position lies further right: 10, 20 and 30 run leftwards from the fixed clock. Items
// without a position go to the left end in order of creation, so the later `b.unplaced.2` is
// leftmost.
TEST_F(WorldStatusBarTest, OrdersItemsByStoredPositionRightToLeftWithFixedItemsRightmost) {
    addItem(alpha, "a.third", 30);
    addItem(beta, "b.first", 10);
    addItem(clock, "clock", std::nullopt, 60, /*movable=*/false);
    addItem(alpha, "a.unplaced.1");
    addItem(beta, "b.second", 20);
    addItem(beta, "b.unplaced.2");

    EXPECT_THAT(barOrder(display),
                ElementsAre("b.unplaced.2", "a.unplaced.1", "a.third", "b.second", "b.first", "clock"));
}

TEST_F(WorldStatusBarTest, FollowsStoredPositionsAsTheyChange) {
    const auto first = addItem(alpha, "first", 10);
    const auto second = addItem(beta, "second", 20);
    ASSERT_THAT(barOrder(display), ElementsAre("second", "first"));

    // 25 exceeds the 20 of `second`, so `first` moves to its left. `second` then fills the
    // rightmost 30 points of the 1000-point display, from 970.
    world.setDefault("com.example.alpha", "NSStatusItem Preferred Position first", 25);
    EXPECT_THAT(barOrder(display), ElementsAre("first", "second"));
    EXPECT_DOUBLE_EQ(frameOf(second).minX(), 970);

    // A position of another type counts as absent: the item goes to the left end.
    world.setDefault("com.example.beta", "NSStatusItem Preferred Position second", "20");
    EXPECT_THAT(barOrder(display), ElementsAre("second", "first"));
    EXPECT_DOUBLE_EQ(frameOf(first).minX(), 970);
}

TEST_F(WorldStatusBarTest, A10000PointItemPushesEverythingToItsLeftOffScreen) {
    const auto right = addItem(alpha, "right", 10);
    const auto divider = addItem(beta, "divider", 20);
    const auto left = addItem(alpha, "left", 30);
    ASSERT_TRUE(windowOf(left).onScreen);

    // `right` stays at 970 to 1000, so the divider spans -9030 to 970 and `left` ends at -9030.
    // The divider's right end still reaches into the display, and it counts as on screen.
    world.setLength(divider, 10000);

    EXPECT_TRUE(windowOf(right).onScreen);
    EXPECT_TRUE(windowOf(divider).onScreen);
    EXPECT_FALSE(windowOf(left).onScreen);
    EXPECT_DOUBLE_EQ(frameOf(left).maxX(), frameOf(divider).minX());
    EXPECT_LT(frameOf(left).maxX(), 0);

    // At length 0 the divider takes no room, not even the spacing, so `left` touches `right`.
    world.setLength(divider, 0);
    EXPECT_TRUE(windowOf(left).onScreen);
    EXPECT_DOUBLE_EQ(frameOf(left).maxX(), frameOf(right).minX());
}

TEST_F(WorldStatusBarTest, VariableLengthItemsAreAsWideAsTheirButtonPlusSpacing) {
    StatusItemDescription description;
    description.autosaveName = "text";
    description.title = "ABC";  // 17 points of text
    description.glyph = "";
    const auto item = world.createStatusItem(alpha, description);
    // The spacing is 16 points until it is set, and a new value resizes the existing item at once:
    // 33 points wide here, 23 below.
    EXPECT_DOUBLE_EQ(frameOf(item).width(), 17 + 16);

    world.setItemSpacing(6);
    EXPECT_DOUBLE_EQ(frameOf(item).width(), 17 + 6);
}

TEST_F(WorldStatusBarTest, HiddenItemsLeaveTheBarAndRememberTheirVisibility) {
    const auto right = addItem(alpha, "right", 10);
    const auto hidden = addItem(beta, "hidden", 20);
    const auto left = addItem(alpha, "left", 30);

    world.setVisible(hidden, false);

    EXPECT_FALSE(windowOf(hidden).onScreen);
    EXPECT_THAT(barOrder(display), ElementsAre("left", "right"));
    EXPECT_DOUBLE_EQ(frameOf(left).maxX(), frameOf(right).minX());
    EXPECT_EQ(world.defaults().statusItemFlag("com.example.beta", kVisibleKey, "hidden"), false);

    // An item made again under the same autosave name starts hidden, as its stored key says.
    world.removeStatusItem(hidden);
    // Removal drops the stored position but not the visibility key, so the position is passed
    // again and the item still comes up hidden.
    const auto again = addItem(beta, "hidden", 20);
    EXPECT_FALSE(world.statusItem(again)->visible);
}

TEST_F(WorldStatusBarTest, RemovingAnItemForgetsItsStoredPosition) {
    const auto item = addItem(alpha, "gone", 42);
    world.removeStatusItem(item);
    EXPECT_EQ(world.defaults().value("com.example.alpha", "NSStatusItem Preferred Position gone"), nullptr);
}

TEST_F(WorldStatusBarTest, ItemWindowsAreStatusLevelWindowsOfTheirOwnerNamedByAutosaveName) {
    StatusItemDescription hosted;
    hosted.autosaveName = "com.example.beta.widget";
    hosted.hostedFor = beta;
    const auto widget = world.createStatusItem(clock, hosted);
    const auto plain = addItem(alpha, "Item-plain", 10);

    EXPECT_EQ(windowOf(widget).owner, clock) << "Control Center owns the windows of the items it hosts";
    EXPECT_EQ(world.statusItem(widget)->hostedFor, beta);
    EXPECT_EQ(windowOf(plain).owner, alpha);
    EXPECT_EQ(windowOf(plain).level, 25);
    EXPECT_EQ(windowOf(plain).title, "Item-plain");

    StatusItemDescription unnamed;
    // The number is not the count of the process's items: `alpha` already owns `Item-plain`, yet
    // the numbering starts at 0.
    const auto first = world.createStatusItem(alpha, unnamed);
    const auto second = world.createStatusItem(alpha, unnamed);
    EXPECT_EQ(world.statusItem(first)->autosaveName, "Item-0");
    EXPECT_EQ(world.statusItem(second)->autosaveName, "Item-1");
}

TEST_F(WorldStatusBarTest, MenuBarWindowListRunsFrontToBackFromTheRightmostItemToTheMenuBar) {
    const auto right = addItem(alpha, "right", 10);
    const auto left = addItem(beta, "left", 20);
    const auto list = world.menuBarWindows();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], windowOf(right).number);
    EXPECT_EQ(list[1], windowOf(left).number);
    const Window* menuBar = world.windows().find(list[2]);
    EXPECT_EQ(menuBar->title, "Menubar");
    EXPECT_EQ(menuBar->owner, world.windowServerPid());
    EXPECT_EQ(menuBar->level, 24);
}

TEST_F(WorldStatusBarTest, QuittingAnApplicationRemovesItsItemsAndThoseHostedForIt) {
    addItem(alpha, "mine", 10);
    StatusItemDescription hosted;
    hosted.autosaveName = "hosted";
    hosted.hostedFor = alpha;
    // The window of this item belongs to `clock` and not to `alpha`, so its removal has to go by
    // `hostedFor` rather than by owner.
    world.createStatusItem(clock, hosted);
    addItem(beta, "other", 20);

    world.quit(alpha);

    EXPECT_THAT(barOrder(display), ElementsAre("other"));
    EXPECT_EQ(world.process(alpha), nullptr);
}

TEST_F(WorldStatusBarTest, ARelaunchRemakesTheItemsOfTheNewProcessWithTheirPicturesAndThoseHostedForIt) {
    const StatusItemID mine = addItem(alpha, "mine", 10);
    world.setGlyph(mine, "Z");
    // Copied by value, since the item it comes from goes away with the old process.
    const ItemImage picture = *world.statusItem(mine)->button.image;
    StatusItemDescription hosted;
    hosted.autosaveName = "hosted";
    hosted.hostedFor = alpha;
    world.createStatusItem(clock, hosted);
    addItem(beta, "other", 20);
    const WallInstant firstLaunch = world.process(alpha)->launchDate;
    // Virtual time is moved by hand so that the new launch date is strictly later than the first.
    time.advance(std::chrono::seconds(5));

    const Pid relaunched = world.relaunch(alpha);

    EXPECT_NE(relaunched, alpha);
    EXPECT_EQ(world.process(alpha), nullptr);
    EXPECT_GT(world.process(relaunched)->launchDate, firstLaunch);
    // The stored position 10 outlives the relaunch and keeps `mine` rightmost, ahead of `other` at
    // 20; `hosted` has no position and goes to the left end. This also shows that both names the
    // loop looks for are present.
    EXPECT_THAT(barOrder(display), ElementsAre("hosted", "other", "mine"));
    for (const StatusItem& item : world.statusItems()) {
        if (item.autosaveName == "mine") {
            EXPECT_EQ(item.owner, relaunched);
            EXPECT_EQ(item.button.image, picture);
        }
        if (item.autosaveName == "hosted") {
            EXPECT_EQ(item.hostedFor, relaunched) << "Control Center shows it again";
        }
    }
    EXPECT_THROW(world.relaunch(alpha), std::invalid_argument) << "no longer running";
}

class NotchedBarTest : public WorldTest {
protected:
    DisplayID display = world.attachDisplay(macBookDisplay());
    Pid owner = launch("com.example.many");
};

TEST_F(NotchedBarTest, ItemsThatDoNotFitRightOfTheNotchAreHiddenBySystem) {
    // 661 points lie right of the notch: 22 items of 30 points fit, the rest are hidden.
    std::vector<StatusItemID> items;
    // The index doubles as the stored position, so `items[0]` is rightmost and higher indexes lie
    // further left.
    for (int index = 0; index < 25; ++index) items.push_back(addItem(owner, "item" + std::to_string(index), index));

    int shown = 0;
    for (const auto item : items) {
        if (windowOf(item).onScreen) {
            ++shown;
            // The notch is centred: (1512 - 190) / 2 leaves 661 points on either side, so its
            // right edge is at 661 + 190 = 851.
            EXPECT_GE(frameOf(item).minX(), 851);
        }
    }
    EXPECT_EQ(shown, 22);
    EXPECT_FALSE(windowOf(items[22]).onScreen);
    // A hidden item keeps its place in the row. The 22nd item starts at 1512 - 660 = 852 and just
    // fits; the 23rd starts at 1512 - 690 = 822, short of the notch's right edge.
    EXPECT_DOUBLE_EQ(frameOf(items[22]).minX(), 1512 - 23 * 30);
}

}  // namespace
}  // namespace vell::sim::test
