#include "Platform/Simulated/StatusBar/SimulatedStatusBar.h"
#include "Platform/Simulated/StatusBar/SimulatedStatusItemDefaults.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;

constexpr std::string_view kPosition = "Preferred Position";

class StatusBarTest : public sim::test::SimulatedMacTest {
protected:
    SimulatedStatusBar statusBar{vell};
    SimulatedStatusItemDefaults defaults{vell};
    sim::Pid other = launch("com.example.other");
    sim::StatusItemID otherItem = addItem(other, "other", 10);

    std::unique_ptr<StatusItem> namedItem(const std::string& name, double length = 30) {
        auto item = statusBar.statusItem(length);
        item->setAutosaveName(name);
        return item;
    }

    const sim::Window& windowOf(StatusItem& item) const { return *world.windows().find(item.windowNumber()); }
};

TEST_F(StatusBarTest, ANewItemIsAnEmptyVariableLengthButtonAtTheLeftEnd) {
    auto item = statusBar.statusItem(kVariableStatusItemLength);

    EXPECT_EQ(item->length(), kVariableStatusItemLength);
    EXPECT_EQ(item->autosaveName(), "Item-0");
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->button(), StatusItemButton{});
    EXPECT_EQ(windowOf(*item).owner, vellPid());
    EXPECT_EQ(windowOf(*item).level, windowLevels::status);
    EXPECT_THAT(barOrder(builtIn), ElementsAre("Item-0", "other"));
    EXPECT_DOUBLE_EQ(statusBar.thickness(), 24);
}

TEST_F(StatusBarTest, AnAutosaveNameBringsTheStoredPositionAndVisibility) {
    defaults.setNumber(kPosition, "Vell.ControlItem.Visible", 0.0);
    defaults.setNumber(kPosition, "Vell.ControlItem.Hidden", 1.0);
    defaults.setFlag("Visible", "Vell.ControlItem.AlwaysHidden", false);
    auto visible = namedItem("Vell.ControlItem.Visible");
    auto hidden = namedItem("Vell.ControlItem.Hidden");
    auto alwaysHidden = namedItem("Vell.ControlItem.AlwaysHidden");

    EXPECT_THAT(barOrder(builtIn), ElementsAre("other", "Vell.ControlItem.Hidden", "Vell.ControlItem.Visible"));
    EXPECT_FALSE(alwaysHidden->isVisible());
    EXPECT_EQ(visible->windowFrame(), makeRect(1512 - 30, 982 - 37, 30, 37)) << "in AppKit's space";

    visible->setVisible(false);
    EXPECT_EQ(defaults.flag("Visible", "Vell.ControlItem.Visible"), false);
    EXPECT_FALSE(windowOf(*visible).onScreen);
}

TEST_F(StatusBarTest, StoredKeysOfAnotherTypeReadAsAbsentAndWritingAbsentRemoves) {
    vell.call("statusBar.writeDefault", {{"key", "NSStatusItem Preferred Position Vell.ControlItem.Hidden"}, {"value", "1"}});
    EXPECT_EQ(defaults.number(kPosition, "Vell.ControlItem.Hidden"), std::nullopt);
    defaults.setFlag("Visible", "x", true);
    EXPECT_EQ(defaults.number("Visible", "x"), std::nullopt);
    EXPECT_EQ(defaults.flag("Visible", "x"), true);

    defaults.setNumber(kPosition, "x", 3.5);
    EXPECT_EQ(defaults.number(kPosition, "x"), 3.5);
    defaults.setNumber(kPosition, "x", std::nullopt);
    EXPECT_EQ(world.defaults().value("com.dravik.Vell", "NSStatusItem Preferred Position x"), nullptr);
}

TEST_F(StatusBarTest, ALongItemPushesEverythingLeftOfItOffScreen) {
    defaults.setNumber(kPosition, "divider", 1.0);
    auto divider = namedItem("divider");
    ASSERT_TRUE(world.windows().find(world.statusItem(otherItem)->window)->onScreen);

    divider->setLength(10000);

    EXPECT_EQ(divider->length(), 10000);
    EXPECT_FALSE(world.windows().find(world.statusItem(otherItem)->window)->onScreen);
    divider->setLength(kVariableStatusItemLength);
    EXPECT_TRUE(world.windows().find(world.statusItem(otherItem)->window)->onScreen);
}

TEST_F(StatusBarTest, RemovingAnItemForgetsItsPositionAndTheButtonKeepsWhatItIsGiven) {
    defaults.setNumber(kPosition, "gone", 4.0);
    auto item = namedItem("gone");
    StatusItemButton button;
    button.title = "|";
    button.image = StatusItemImage{2, 2, 2, std::vector<std::uint8_t>(16, 200)};
    button.isEnabled = false;
    button.appearsDisabled = true;
    button.alphaValue = 0.5;
    button.isHighlighted = true;
    button.image->isTemplate = true;
    item->setButton(button);
    EXPECT_EQ(item->button(), button);

    statusBar.removeStatusItem(*item);
    EXPECT_EQ(defaults.number(kPosition, "gone"), std::nullopt);
    EXPECT_FALSE(item->windowFrame());
    EXPECT_THAT(barOrder(builtIn), ElementsAre("other"));
}

TEST_F(StatusBarTest, WithoutItsWidthConstraintTheWindowKeepsItsContentWidth) {
    auto item = namedItem("mine", 0);
    ASSERT_TRUE(item->isWidthConstraintActive());
    item->setContentWidth(3);
    EXPECT_EQ(windowOf(*item).bounds.width(), 0) << "the constraint holds the window to the item";

    item->setWidthConstraintActive(false);
    EXPECT_FALSE(item->isWidthConstraintActive());
    EXPECT_EQ(windowOf(*item).bounds.width(), 3);
    EXPECT_EQ(windowOf(*item).bounds.maxX(), frameOf(otherItem).minX()) << "at the right edge of its place";

    item->setWidthConstraintActive(true);
    EXPECT_EQ(windowOf(*item).bounds.width(), 0);
}

TEST_F(StatusBarTest, TheOcclusionStateFollowsWhetherTheBarDrawsTheItem) {
    auto item = namedItem("mine");
    settle();  // the changes of the item's arrival
    std::vector<WindowID> changes;
    const Subscription changed = statusBar.windowOcclusionChanges().sink([&](WindowID window) { changes.push_back(window); });
    std::vector<int> layouts;
    const Subscription laidOut = statusBar.layoutChanges().sink([&](StatusBarLayoutChange) { layouts.push_back(0); });
    EXPECT_TRUE(item->isWindowVisibleOnScreen());

    vell.call("control.setItemUndrawn", {{"window", item->windowNumber()}, {"undrawn", true}});
    settle();
    EXPECT_FALSE(item->isWindowVisibleOnScreen()) << "marked by a test";
    item->setLength(10000);
    settle();
    item->setLength(kVariableStatusItemLength);
    vell.call("control.setItemUndrawn", {{"window", item->windowNumber()}, {"undrawn", false}});
    settle();
    EXPECT_TRUE(item->isWindowVisibleOnScreen());
    EXPECT_EQ(changes, std::vector<WindowID>({item->windowNumber(), item->windowNumber()}))
        << "a change only when the drawn state flips";
    EXPECT_FALSE(layouts.empty());

    item->setLength(10000);
    settle();
    EXPECT_TRUE(item->isWindowVisibleOnScreen()) << "a long item shows its right part";
}

TEST_F(StatusBarTest, APressOnAnItemReachesItsActionOnTheMainLoop) {
    auto item = namedItem("mine");
    std::vector<MouseButton> presses;
    item->setAction([&](MouseButton button) { presses.push_back(button); });
    const Rect frame = windowOf(*item).bounds;

    click({frame.midX(), frame.midY()});
    click({frame.midX(), frame.midY()}, EventType::rightMouseDown);

    EXPECT_THAT(presses, ElementsAre(MouseButton::left, MouseButton::right));
}

TEST_F(StatusBarTest, OnlyTheOwningProcessChangesAnItem) {
    auto item = namedItem("mine");
    sim::LocalLink intruder(service, loop, sim::ProcessIdentity{vellPid() + 1, "com.example.intruder", "Intruder", "", ActivationPolicy::regular});
    const sim::Reply reply = intruder.call("statusBar.setLength", {{"item", world.statusItemWithWindow(item->windowNumber())->id}, {"length", 5}});
    EXPECT_FALSE(reply.ok());
    EXPECT_EQ(item->length(), 30);
}

}  // namespace
}  // namespace vell
