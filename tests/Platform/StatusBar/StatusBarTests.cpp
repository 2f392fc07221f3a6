/*
 * Exercises the status bar through the objects a program holds, and compares what they report with
 * world, the simulator's own record of items, windows and defaults. Each test starts with an item
 * of another process already in the bar, so its place and visibility show what the program's own
 * items do to their neighbours. Stored defaults act when an item gets its autosave name, so tests
 * write them before they create the item. Geometry is read straight after a change, while handlers
 * and subscriptions are checked after settle() has delivered them. The click tests add an action
 * that records each event it receives, and drive it with simulated clicks.
 */
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Responder.h"
#include "Platform/Simulated/StatusBar/SimulatedStatusBar.h"
#include "Platform/Simulated/StatusBar/SimulatedStatusItemDefaults.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/MenuDriver.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;

// One part of a stored key: with the item name x the whole key is "NSStatusItem Preferred Position
// x", which is how the raw reads and writes below spell it.
constexpr std::string_view kPosition = "Preferred Position";

// Members are built in the order they are declared, and that order matters here: the other process
// has to be launched before its item can be added under its pid.
class StatusBarTest : public sim::test::SimulatedMacTest {
protected:
    SimulatedStatusBar statusBar{vell};
    SimulatedStatusItemDefaults defaults{vell};
    sim::Pid other = launch("com.example.other");
    sim::StatusItemID otherItem = addItem(other, "other", 10);

    // The item first exists under its default name and takes up its stored position and visibility
    // when the name is set, so defaults written after this call come too late for it. The caller
    // owns the item and must keep the pointer for as long as the test needs it.
    std::unique_ptr<StatusItem> namedItem(const std::string& name, double length = 30) {
        auto item = statusBar.statusItem(length);
        item->setAutosaveName(name);
        return item;
    }

    // The lookup is dereferenced unchecked, so this may be called only while the item has a window
    // in the world, not after removeStatusItem.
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
    // The order reads from left to right, so the newcomer stands to the left of the item that was
    // there before it.
    EXPECT_THAT(barOrder(builtIn), ElementsAre("Item-0", "other"));
    EXPECT_DOUBLE_EQ(statusBar.thickness(), 24);
}

// The item's owner hears of every change of its visibility, the program's own and the person's Command-drag off
// the bar, and of nothing else.
TEST_F(StatusBarTest, TheOwnerHearsWhenItsItemIsShownOrTakenOutOfTheBar) {
    auto item = namedItem("mine");
    std::vector<bool> heard;
    // The handler gets no argument and asks the item itself, so the item must already hold its new
    // state when the handler runs.
    item->setVisibilityChangeHandler([&] { heard.push_back(item->isVisible()); });

    // The item starts out visible: the first false is a change, the second is none, and true is a
    // change again, which gives {false, true}. Settling after each step keeps two changes from
    // being delivered together.
    for (const bool visible : {false, false, true}) {
        item->setVisible(visible);
        settle();
    }
    item->setLength(40);
    settle();
    EXPECT_THAT(heard, ElementsAre(false, true)) << "once per change";

    heard.clear();
    // The first id is the item's own, found by its window number; the second belongs to the other
    // process and must not reach this handler.
    for (const sim::StatusItemID dragged : {world.statusItemWithWindow(item->windowNumber())->id, otherItem}) {
        world.commandDragOffBar(dragged);
        // Simulated time has to move on for the drag to play out before settle() delivers its
        // result.
        time.advance(2 * sim::World::kHandMoment);
        settle();
    }
    EXPECT_FALSE(world.statusItem(otherItem)->visible);
    EXPECT_THAT(heard, ElementsAre(false)) << "nothing of the other application's item";
    EXPECT_FALSE(item->isVisible());
    // The drag is stored under the autosave name just as setVisible(false) is, so an item given
    // that name later starts hidden.
    EXPECT_EQ(defaults.flag("Visible", "mine"), false);
}

TEST_F(StatusBarTest, AnAutosaveNameBringsTheStoredPositionAndVisibility) {
    // A smaller position lies nearer the right end: 0.0 puts the first item at the far right and
    // 1.0 puts the second one just left of it, with the other process's item left of both.
    defaults.setNumber(kPosition, "Vell.ControlItem.Visible", 0.0);
    defaults.setNumber(kPosition, "Vell.ControlItem.Hidden", 1.0);
    defaults.setFlag("Visible", "Vell.ControlItem.AlwaysHidden", false);
    auto visible = namedItem("Vell.ControlItem.Visible");
    auto hidden = namedItem("Vell.ControlItem.Hidden");
    auto alwaysHidden = namedItem("Vell.ControlItem.AlwaysHidden");

    EXPECT_THAT(barOrder(builtIn), ElementsAre("other", "Vell.ControlItem.Hidden", "Vell.ControlItem.Visible"));
    EXPECT_FALSE(alwaysHidden->isVisible());
    // The origin is at the bottom left and y grows upward, so a window 37 high at the top of a
    // display 982 high starts at y 945, and one 30 wide at the right edge of 1512 starts at x
    // 1482.
    EXPECT_EQ(visible->windowFrame(), makeRect(1512 - 30, 982 - 37, 30, 37)) << "in AppKit's space";

    visible->setVisible(false);
    // There is no settle() before this read: the flag is stored by the time setVisible returns.
    EXPECT_EQ(defaults.flag("Visible", "Vell.ControlItem.Visible"), false);
    EXPECT_FALSE(windowOf(*visible).onScreen);
}

TEST_F(StatusBarTest, StoredKeysOfAnotherTypeReadAsAbsentAndWritingAbsentRemoves) {
    // The raw call stores the text "1", which the typed setters cannot do. Reading it as a number
    // must give nothing rather than convert it to 1.
    vell.call("statusBar.writeDefault", {{"key", "NSStatusItem Preferred Position Vell.ControlItem.Hidden"}, {"value", "1"}});
    EXPECT_EQ(defaults.number(kPosition, "Vell.ControlItem.Hidden"), std::nullopt);
    defaults.setFlag("Visible", "x", true);
    // A stored boolean is not read as the number 1 either, though the same key still reads as a
    // flag.
    EXPECT_EQ(defaults.number("Visible", "x"), std::nullopt);
    EXPECT_EQ(defaults.flag("Visible", "x"), true);

    defaults.setNumber(kPosition, "x", 3.5);
    EXPECT_EQ(defaults.number(kPosition, "x"), 3.5);
    defaults.setNumber(kPosition, "x", std::nullopt);
    // Looks past the typed reader, which answers nullopt for a value of the wrong type too; a null
    // pointer here shows that the key itself is gone.
    EXPECT_EQ(world.defaults().value("com.dravik.Vell", "NSStatusItem Preferred Position x"), nullptr);
}

TEST_F(StatusBarTest, ALongItemPushesEverythingLeftOfItOffScreen) {
    // The stored position puts the divider to the right of the other item, which is what lets its
    // growth push that item away.
    defaults.setNumber(kPosition, "divider", 1.0);
    auto divider = namedItem("divider");
    // Without this the check after the growth would also pass for an item that was never on
    // screen.
    ASSERT_TRUE(world.windows().find(world.statusItem(otherItem)->window)->onScreen);

    divider->setLength(10000);

    EXPECT_EQ(divider->length(), 10000);
    EXPECT_FALSE(world.windows().find(world.statusItem(otherItem)->window)->onScreen);
    // The push lasts only as long as the length does: back at the variable length there is room
    // again, and the other item returns without being touched.
    divider->setLength(kVariableStatusItemLength);
    EXPECT_TRUE(world.windows().find(world.statusItem(otherItem)->window)->onScreen);
}

TEST_F(StatusBarTest, RemovingAnItemForgetsItsPositionAndTheButtonKeepsWhatItIsGiven) {
    // Gives the removal something to erase; with no stored position the nullopt below would prove
    // nothing.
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
    // The button is compared as a whole after its trip through the item, so a field dropped on the
    // way shows up here.
    EXPECT_EQ(item->button(), button);

    statusBar.removeStatusItem(*item);
    EXPECT_EQ(defaults.number(kPosition, "gone"), std::nullopt);
    // The StatusItem object outlives its removal from the bar, but it no longer has a window and
    // so reports no frame.
    EXPECT_FALSE(item->windowFrame());
    EXPECT_THAT(barOrder(builtIn), ElementsAre("other"));
}

TEST_F(StatusBarTest, WithoutItsWidthConstraintTheWindowKeepsItsContentWidth) {
    auto item = namedItem("mine", 0);
    ASSERT_TRUE(item->isWidthConstraintActive());
    // The item's length is 0 and its content is 3 wide. While the constraint is active the length
    // wins and the window stays 0 wide; without it the content decides and the window becomes 3
    // wide.
    item->setContentWidth(3);
    EXPECT_EQ(windowOf(*item).bounds.width(), 0) << "the constraint holds the window to the item";

    item->setWidthConstraintActive(false);
    EXPECT_FALSE(item->isWidthConstraintActive());
    EXPECT_EQ(windowOf(*item).bounds.width(), 3);
    // The item's place has no width and ends at the left edge of the other item, so the window
    // grows to the left, from minX - 3 to minX, and does not cover its neighbour.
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
    // Both length changes fall while the item is marked undrawn, so they alter the layout but not
    // the drawn state. The two entries in changes come from setting the mark and from taking it
    // away.
    item->setLength(kVariableStatusItemLength);
    vell.call("control.setItemUndrawn", {{"window", item->windowNumber()}, {"undrawn", false}});
    settle();
    EXPECT_TRUE(item->isWindowVisibleOnScreen());
    EXPECT_EQ(changes, std::vector<WindowID>({item->windowNumber(), item->windowNumber()}))
        << "a change only when the drawn state flips";
    // Layout changes are asked only to have been heard at all; how many a change of length causes
    // is left open.
    EXPECT_FALSE(layouts.empty());

    item->setLength(10000);
    settle();
    // The item keeps its right edge and grows to the left, so part of a window 10000 wide is still
    // on the display.
    EXPECT_TRUE(item->isWindowVisibleOnScreen()) << "a long item shows its right part";
}

// What an item's action was handed: the current event's type, click count and modifier flags.
struct Sent {
    EventType type;
    std::int64_t clickCount;
    EventFlags flags;
    bool operator==(const Sent&) const = default;
};

// The action is set in the constructor body, when item and sent both exist, because the lambda
// reaches sent through this. No event mask is set here, so a test that does not call sendActionOn
// sees the default one.
class ItemActionTest : public StatusBarTest {
protected:
    std::unique_ptr<StatusItem> item = namedItem("mine");
    std::vector<Sent> sent;

    ItemActionTest() {
        item->setAction([this](const Event& event) {
            sent.push_back({event.type(), event.integerField(EventField::mouseEventClickState), event.flags()});
        });
    }

    // The person's clicks, as vell-sim makes them.
    void personClicks(StatusItem& target, std::string_view button, int count, nlohmann::json modifiers = nlohmann::json::array()) {
        // Aims at the middle of the window as it stands now, since the place of an item depends on
        // what else is in the bar.
        const Rect frame = windowOf(target).bounds;
        const sim::Reply reply = vell.call("control.click", {{"location", {frame.midX(), frame.midY()}}, {"button", button},
                                                             {"count", count}, {"modifiers", modifiers}});
        // A failed ASSERT leaves only this helper, not the calling test, and it needs the helper
        // to return void.
        ASSERT_TRUE(reply.ok()) << reply.message;
        settle();
    }
};

TEST_F(ItemActionTest, ALeftClickSendsTheActionOnReleaseUntilTheButtonSaysOtherwise) {
    personClicks(*item, "right", 1);
    personClicks(*item, "left", 1);
    // The right click leaves no trace, and the left click counts once, on release and not on
    // press.
    EXPECT_THAT(sent, ElementsAre(Sent{EventType::leftMouseUp, 1, {}}));
}

TEST_F(ItemActionTest, TheCurrentEventCarriesTypeClickCountAndModifiers) {
    item->sendActionOn(eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::rightMouseUp));

    // A double click arrives as two presses with click counts 1 and 2. The mask set above replaces
    // the default, so the left releases between them are not recorded.
    personClicks(*item, "left", 2, {"ctrl", "opt"});
    personClicks(*item, "right", 1, {"opt"});
    personClicks(*item, "left", 1, {"shift"});

    const EventFlags controlOption = EventFlags::control | EventFlags::option;
    EXPECT_THAT(sent, ElementsAre(Sent{EventType::leftMouseDown, 1, controlOption}, Sent{EventType::leftMouseDown, 2, controlOption},
                                  Sent{EventType::rightMouseUp, 1, EventFlags::option},
                                  Sent{EventType::leftMouseDown, 1, EventFlags::shift}));
}

TEST_F(ItemActionTest, ClicksElsewhereOrOnAnotherProcesssItemSendNothing) {
    // With every mouse event let through, an empty record can only mean that the clicks did not
    // reach this item.
    item->sendActionOn(kAnyMouseEventMask);
    const Rect otherFrame = world.windows().find(world.statusItem(otherItem)->window)->bounds;
    ASSERT_TRUE(vell.call("control.click", {{"location", {otherFrame.midX(), otherFrame.midY()}}}).ok());
    ASSERT_TRUE(vell.call("control.click", {{"location", {700, 500}}, {"count", 3}}).ok());
    settle();
    EXPECT_TRUE(sent.empty());
}

TEST_F(ItemActionTest, TheSimulatorRefusesAClickItCannotRead) {
    const nlohmann::json at = {5, 5};
    // Each of the first five has a readable location and one bad field: an unknown button, a count
    // of 0, 101 or 1.5, an unknown modifier. The last one lacks the location.
    for (const nlohmann::json& args : {nlohmann::json{{"location", at}, {"button", "middle"}},
                                       nlohmann::json{{"location", at}, {"count", 0}},
                                       nlohmann::json{{"location", at}, {"count", 101}},
                                       nlohmann::json{{"location", at}, {"count", 1.5}},
                                       nlohmann::json{{"location", at}, {"modifiers", {"hyper"}}},
                                       nlohmann::json{{"button", "left"}}}) {
        EXPECT_FALSE(vell.call("control.click", args).ok()) << args.dump();
    }
}

class QuitRecorder final : public Responder {
public:
    bool tryToPerform(std::string_view action, const MenuItem&) override {
        // Builds a string from the view, so the record does not depend on how long the caller's
        // text lives.
        performed.emplace_back(action);
        return true;
    }
    std::vector<std::string> performed;
};

// As a program opens a menu from a click: attached for the one programmatic click, then taken off again.
TEST_F(ItemActionTest, ARightClickCanOpenAMenuUnderTheItemByClickingItAsTheProgram) {
    test::MenuDriver driver;
    QuitRecorder recorder;
    auto menu = std::make_shared<Menu>("Vell");
    menu->addItem({.title = "Quit Vell", .action = "terminate:", .target = &recorder, .keyEquivalent = "q"});
    item->sendActionOn(eventMaskBit(EventType::rightMouseUp));
    // The menu is attached just for the inner performClick, which then opens it. Left attached, it
    // would still be there when the click is over, and the final check for a null menu would fail.
    item->setAction([&](const Event&) {
        const std::shared_ptr<Menu> previous = item->menu();
        item->setMenu(menu);
        item->performClick();
        item->setMenu(previous);
    });
    // Had this click run the action, the menu would have been attached and shown, so the empty
    // list also tells that a programmatic click is not taken for a right release.
    item->performClick();
    EXPECT_TRUE(driver.shownMenus().empty()) << "nothing to open without a menu";

    // The choice is made in advance because the menu opens and closes while personClicks is still
    // running.
    driver.choose({"Quit Vell"});
    personClicks(*item, "right", 1);

    const Rect frame = windowOf(*item).bounds;
    ASSERT_EQ(driver.shownMenus().size(), 1u);
    EXPECT_EQ(driver.shownMenus().front().title, "Vell");
    // Window bounds count y downward, so maxY is the lower edge and the menu hangs from the item's
    // bottom left corner.
    EXPECT_EQ(driver.shownAt().front(), (Point{frame.minX(), frame.maxY()}));
    EXPECT_THAT(recorder.performed, ElementsAre("terminate:"));
    EXPECT_EQ(item->menu(), nullptr);
}

TEST_F(StatusBarTest, OnlyTheOwningProcessChangesAnItem) {
    auto item = namedItem("mine");
    sim::LocalLink intruder(service, loop, sim::ProcessIdentity{vellPid() + 1, "com.example.intruder", "Intruder", "", ActivationPolicy::regular});
    // The call names the right item with a valid length, so only the identity of the caller can be
    // the reason for the refusal.
    const sim::Reply reply = intruder.call("statusBar.setLength", {{"item", world.statusItemWithWindow(item->windowNumber())->id}, {"length", 5}});
    EXPECT_FALSE(reply.ok());
    EXPECT_EQ(item->length(), 30);
}

// A process's calls after it told the system it quits are refused, not answered from a process that is gone.
TEST_F(StatusBarTest, AProcessThatHasQuitHasNoStatusItemDefaults) {
    ASSERT_TRUE(vell.call("workspace.terminate", nlohmann::json::object()).ok());
    // The link can still send calls after the process has quit; it is the service that turns down
    // both the read and the write.
    EXPECT_FALSE(vell.call("statusBar.readDefault", {{"key", "NSStatusItem Preferred Position mine"}}).ok());
    EXPECT_FALSE(vell.call("statusBar.writeDefault", {{"key", "NSStatusItem Preferred Position mine"}, {"value", 3}}).ok());
}

}  // namespace
}  // namespace vell
