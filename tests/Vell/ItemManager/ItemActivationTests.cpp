/*
 * Checks which route an activated menu bar item takes. An item on no display goes to temporary
 * show; an item of an Electron application is pressed through accessibility, with a left click if
 * the press fails; an item of another application is clicked without trying a press. Tests arrange
 * the world, run `activate` to its end, and tell the routes apart by the log lines and by whose
 * menu is open. A menu stays open between table rows, so each row closes it before the next
 * begins.
 */
#include "Vell/ItemManager/Clicks/ItemClicker.h"
#include "tests/Vell/ItemManager/ClickFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Relative to the bundle's root. An application counts as Electron by having this path, wherever
// the bundle itself lies.
constexpr const char* kElectronFramework = "Contents/Frameworks/Electron Framework.framework";

// Beside the plain application's item, a chat application built on Electron with two items side by side: `first`
// (made first, so first in its status-item bar) at the right, `second` at its left.
class ItemActivationTest : public ClickTest {
protected:
    sim::Pid launchWithBundleFiles(const std::string& bundleIdentifier, const std::string& name,
                                   std::vector<std::string> bundleFiles, const std::string& bundlePath = "") {
        sim::ApplicationDescription description;
        description.bundleIdentifier = bundleIdentifier;
        description.name = name;
        description.bundlePath = bundlePath;
        description.bundleFiles = std::move(bundleFiles);
        return world.launch(description);
    }
    // Activation reports a failure in the log and does not throw, so callers have to look at the
    // log or the open menu to learn how it went.
    void activate(const MenuBarItem& activated, std::optional<DisplayID> displayID = std::nullopt) {
        auto handle = startTask(loop, manager.activateItem(activated, displayID));
        runUntilFinished(handle);
        EXPECT_NO_THROW(handle.result());
    }
    // Pressing an item whose menu is open closes the menu. Accessibility offsets have to be reset
    // first, or this press could fall outside the ten-point limit too.
    void pressAgainToClose() {
        if (const auto open = world.openMenuItem()) {
            ASSERT_TRUE(ItemClicker::pressItemViaAccessibility(item(*open), reader.bridging()));
        }
        logLines.sinceLastLook();
    }
    std::string pressedLine(sim::StatusItemID statusItem) const {
        return "INFO Activated " + item(statusItem).logDescription() + " via AX press";
    }

    sim::Pid chat = launchWithBundleFiles("com.example.chat", "Chat", {kElectronFramework});
    sim::StatusItemID first = addItem(chat, "first", 5);
    sim::StatusItemID second = addItem(chat, "second", 6);
};

TEST_F(ItemActivationTest, AnItemOnNoDisplayGoesToTemporaryShowAndIsNotClickedInPlace) {
    addItem(app, "divider", 8, 10000);  // pushes everything left of it off the display
    // Guards the premise: if the divider left the item on a display, the checks below would be
    // testing the wrong route.
    ASSERT_FALSE(bridging.isWindowOnAnyDisplay(windowOf(statusItem).number));
    activate(item(), 2);
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG temporarilyShow: started for " + item().logDescription()));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Activated "))));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Clicking "))));
    EXPECT_EQ(world.openMenuItem(), std::nullopt);
}

TEST_F(ItemActivationTest, AnElectronItemAloneInItsBarIsPressedWithoutAFrameCheckAndNotClicked) {
    // With a single child left there is nothing to choose between, so an offset of 300 points, far
    // beyond the ten allowed among several, does not stop the press.
    world.removeStatusItem(second);
    world.setItemAXOffset(first, {300, 0});  // its element stands far off: still pressed
    activate(item(first));
    EXPECT_EQ(world.openMenuItem(), first);
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(pressedLine(first)));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Clicking "))));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("via AX click delivery"))));
}

// The second element starts 30 points to the left of the target. An offset of 25 leaves it 5 away,
// tied with the first, and the earlier child wins; an offset of 26 leaves it 4 away, nearer than
// the first's 9. The limit is inclusive: 10 points are pressed, 10.01 are not.
TEST_F(ItemActivationTest, OfSeveralChildrenTheNearestIsPressedWhenItsCentreIsWithinTenPoints) {
    struct Case {
        std::string name;
        Point firstOffset;
        Point secondOffset;
        std::optional<sim::StatusItemID> pressed;
    };
    // The target is the first item's centre; the second's element stands 30 points away unless moved.
    const std::vector<Case> cases = {
        {"3 points", {3, 0}, {}, first},
        {"exactly 10 points", {0, 10}, {}, first},
        {"10.01 points", {10.01, 0}, {}, std::nullopt},
        {"12 points", {12, 0}, {}, std::nullopt},
        {"tied at 5 points: the earlier child", {5, 0}, {25, 0}, first},
        {"the second nearer", {9, 0}, {26, 0}, second},
    };
    for (const Case& c : cases) {
        world.setItemAXOffset(first, c.firstOffset);
        world.setItemAXOffset(second, c.secondOffset);
        // Each row asks for the first item, but the press goes to the nearest element, so the
        // second item's menu can be the one that opens.
        EXPECT_EQ(ItemClicker::pressItemViaAccessibility(item(first), reader.bridging()), c.pressed.has_value())
            << c.name;
        EXPECT_EQ(world.openMenuItem(), c.pressed) << c.name;
        world.setItemAXOffset(first, {});
        world.setItemAXOffset(second, {});
        pressAgainToClose();
    }
}

TEST_F(ItemActivationTest, AnElectronItemThatCannotBePressedGetsALeftClick) {
    struct Case {
        std::string name;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases = {
        {"too far", [&] { world.setItemAXOffset(first, {12, 0}); }},
        {"no frames",
         [&] {
             // Both frames become unreadable, so neither child has a distance to measure.
             for (const sim::StatusItemID id : {first, second}) {
                 world.plantAccessibilityAttribute(sim::AccessibilityElement::statusItem(chat, id), "AXFrame",
                                                   sim::AccessibilityValue("unreadable"));
             }
         }},
        {"no status-item bar", [&] { world.setExtrasMenuBar(chat, false); }},
    };
    // With AX click delivery off, the fallback has to be the mouse-button click whose log line the
    // rows look for.
    useAXClickDelivery(false);
    for (const Case& c : cases) {
        c.prepare();
        activate(item(first));
        const auto lines = logLines.sinceLastLook();
        EXPECT_THAT(lines, Not(Contains(pressedLine(first)))) << c.name;
        EXPECT_THAT(lines, Contains("INFO Clicking " + item(first).logDescription() + " with left mouse button"))
            << c.name;
        EXPECT_EQ(world.openMenuItem(), first) << c.name;
        closeOpenMenu();
        world.setItemAXOffset(first, {});
        world.setExtrasMenuBar(chat, true);
    }
}

TEST_F(ItemActivationTest, AnItemOfAnApplicationNotBuiltOnElectronIsClickedNeverPressed) {
    activate(item());
    EXPECT_EQ(world.openMenuItem(), statusItem);
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Not(Contains(HasSubstr(" via AX press"))));
    EXPECT_THAT(lines, Contains("DEBUG Activated " + item().logDescription() + " via AX click delivery"));
}

// The source process decides when there is one, the owner otherwise: an item owned by the plain
// application is Electron when its source is the chat, and the reverse pair is not. A process
// without a bundle location, or one that is gone, gives false.
TEST_F(ItemActivationTest, AnElectronApplicationIsOneWhoseBundleHoldsTheFramework) {
    const sim::Pid elsewhere = launchWithBundleFiles("com.example.editor", "Editor", {kElectronFramework},
                                                     "/Users/me/Apps/Editor.app");
    const sim::Pid unbundled = launchWithBundleFiles("", "tool", {kElectronFramework});
    const sim::Pid lookalike = launchWithBundleFiles("com.example.look", "Look", {"Contents/Frameworks/Other.framework"});
    // Changes only the two process IDs, so different answers come from the processes and not from
    // the item's tag.
    const auto itemOf = [&](ProcessID owner, std::optional<ProcessID> source) {
        MenuBarItem result = item();
        result.ownerPID = owner;
        result.sourcePID = source;
        return result;
    };
    struct Case {
        std::string name;
        MenuBarItem item;
        bool isElectron;
    };
    const std::vector<Case> cases = {
        {"in the applications folder", itemOf(chat, std::nullopt), true},
        {"elsewhere", itemOf(elsewhere, elsewhere), true},
        {"hosted for an Electron application", itemOf(app, chat), true},
        {"the source decides", itemOf(chat, app), false},
        {"another framework", itemOf(lookalike, std::nullopt), false},
        {"no bundle location", itemOf(unbundled, std::nullopt), false},
        {"an application that is gone", itemOf(4242, std::nullopt), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemClicker::isElectronAppItem(workspace, c.item), c.isElectron) << c.name;
    }
}

// The unresponsive application makes the click time out; the error ends in the log, and `activate`
// still sees a normal return.
TEST_F(ItemActivationTest, AFailedClickIsLoggedAndTheActivationReturns) {
    useAXClickDelivery(false);
    world.setUnresponsive(app, true);
    activate(item());
    EXPECT_THAT(logLines.sinceLastLook(), Contains("ERROR Failed to activate " + item().logDescription() +
                                                   ": EventError.eventOperationTimeout(item: " +
                                                   item().tag.description() + ")"));
}

}  // namespace
}  // namespace vell::test
