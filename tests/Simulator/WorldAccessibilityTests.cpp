/*
 * Checks what the simulated Mac's accessibility layer reports as applications launch, quit, change
 * policy, hang or take over the menu bar. Each test changes the world directly or through JSON
 * calls made by the connected client, then reads the outcome from the tree, from the world or from
 * a call's reply. Elements are plain values naming a process and a thing in it, so a test can
 * build one for something already gone and ask about it. Layout has to be settled before frames
 * and hit tests are compared.
 */
#include "Simulator/Model/AccessibilityTree.h"
#include "Simulator/Model/ApplicationMenus.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

namespace vell::sim::test {
namespace {

using Element = AccessibilityElement;

class WorldAccessibilityTest : public SimulatedMacTest {
protected:
    // One tree is built before the test body and kept throughout. It answers for the world as it
    // is at each question, which is why the tests can change the world and ask the same tree
    // again.
    AccessibilityTree tree{world};

    // Sends the request as the connected client, so a method about the calling process, such as
    // the trust query or activateSelf, acts on that client and not on an application the test
    // launched.
    Reply call(std::string_view method, nlohmann::json args) { return vell.call(method, std::move(args)); }
};

TEST_F(WorldAccessibilityTest, TrustIsKeptByBundleIdentifierAndOnlyAnUntrustedAskerIsPrompted) {
    const Pid first = launch("com.example.tool");
    // Two refusals but a count of one: asking with false leaves the count alone, and asking with
    // true adds the single prompt.
    EXPECT_FALSE(world.checkAccessibilityTrust(first, false));
    EXPECT_FALSE(world.checkAccessibilityTrust(first, true));
    EXPECT_EQ(world.accessibilityPromptCount("com.example.tool"), 1);

    ASSERT_TRUE(call("control.setAccessibilityTrusted", {{"pid", first}, {"trusted", true}}).ok());
    world.quit(first);
    // The relaunched process has its own process entry, yet the grant made through the first pid
    // still holds. Asking with true now leaves the count at one, because a trusted asker is not
    // prompted.
    const Pid relaunched = launch("com.example.tool");
    EXPECT_TRUE(world.checkAccessibilityTrust(relaunched, true));
    EXPECT_EQ(world.accessibilityPromptCount("com.example.tool"), 1);

    EXPECT_EQ(call("accessibility.isProcessTrusted", {{"prompt", true}}).result, false);
    EXPECT_EQ(world.accessibilityPromptCount("com.dravik.Vell"), 1) << "the connection asks as its own process";
}

TEST_F(WorldAccessibilityTest, AnElementExistsExactlyAsLongAsWhatItNames) {
    const Pid mail = launch("com.example.mail");
    const StatusItemID item = addItem(mail, "inbox");
    const WindowNumber window = world.openWindow(mail, "Inbox", makeRect(100, 100, 300, 200));
    // The same item id is tried under two processes. The pid is part of an element's identity, so
    // pairing a live item with the wrong owner names nothing.
    EXPECT_TRUE(tree.exists(Element::statusItem(mail, item)));
    EXPECT_FALSE(tree.exists(Element::statusItem(vellPid(), item))) << "an item belongs to the process that made it";
    EXPECT_TRUE(tree.exists(Element::window(mail, window)));
    EXPECT_TRUE(tree.exists(Element::menuBar(mail)));
    EXPECT_FALSE(tree.exists(Element::menuBar(vellPid()))) << "an accessory application shows no menus";
    EXPECT_TRUE(tree.exists(Element::extrasMenuBar(vellPid())));

    // The item and window go while their application still runs, so the two failures below come
    // from the removal itself and not from the quit that follows.
    world.removeStatusItem(item);
    world.closeWindow(window);
    EXPECT_FALSE(tree.exists(Element::statusItem(mail, item)));
    EXPECT_FALSE(tree.exists(Element::window(mail, window)));
    world.quit(mail);
    EXPECT_FALSE(tree.exists(Element::application(mail)));
    EXPECT_TRUE(tree.exists(Element::systemWide()));
}

// An item Control Center shows for an application is a child of that application's extras bar; Control Center's
// own bar lists it only at one of its generic slots.
TEST_F(WorldAccessibilityTest, AHostedItemIsInItsApplicationsBarAndInControlCentersOnlyAtAGenericSlot) {
    const Pid controlCenter = launch("com.apple.controlcenter");
    const Pid music = launch("com.apple.Music");
    const StatusItemID wifi = addItem(controlCenter, "com.apple.menuextra.wifi");
    StatusItemDescription hosted;
    hosted.hostedFor = music;
    hosted.autosaveName = "com.apple.menuextra.nowplaying";
    const StatusItemID named = world.createStatusItem(controlCenter, hosted);
    // The description is reused with its name cleared but still hosted for the same application.
    // The one difference between the two items is therefore the autosave name, and that decides
    // whether Control Center's own bar lists them.
    hosted.autosaveName.clear();
    const StatusItemID slot = world.createStatusItem(controlCenter, hosted);
    // Confirms that the unnamed item did get a generic title. The expectations on Control Center's
    // bar below depend on it.
    ASSERT_EQ(windowOf(slot).title, "Item-0");

    // Dereferences the answer unchecked, so the bar asked about must exist.
    const auto children = [&](Pid pid) { return tree.attribute(Element::extrasMenuBar(pid), "AXChildren")->value; };
    // The comparison covers order as well as membership: wifi, then the slot, with the named item
    // absent. The slot also appears under the other application below, as a different element
    // because the pid differs.
    EXPECT_EQ(children(controlCenter), AccessibilityValue(AccessibilityValue::List{Element::statusItem(controlCenter, wifi),
                                                                                   Element::statusItem(controlCenter, slot)}));
    EXPECT_EQ(children(music), AccessibilityValue(AccessibilityValue::List{Element::statusItem(music, named),
                                                                           Element::statusItem(music, slot)}));
    // Asked for through the hosting application's pid, the item still reports the frame of its
    // real window and names that application's bar as its parent.
    EXPECT_EQ(tree.attribute(Element::statusItem(music, named), "AXFrame")->value, AccessibilityValue(frameOf(named)));
    EXPECT_EQ(tree.attribute(Element::statusItem(music, named), "AXParent")->value,
              AccessibilityValue(Element::extrasMenuBar(music)));
}

TEST_F(WorldAccessibilityTest, ControlCallsMoveAndDisableChildrenAndTakeBarsAway) {
    const Pid mail = launch("com.example.mail");
    const StatusItemID item = addItem(mail, "inbox");
    const auto window = windowOf(item).number;
    // The offset shifts what accessibility reports and leaves the window where it is. An item
    // framed at x 800, y 0 would answer x 804, y -1 with its size unchanged.
    ASSERT_TRUE(call("control.setAXOffset", {{"window", window}, {"axOffset", {4, -1}}}).ok());
    ASSERT_TRUE(call("control.setAXEnabled", {{"window", window}, {"axEnabled", false}}).ok());
    const Rect frame = frameOf(item);
    EXPECT_EQ(tree.attribute(Element::statusItem(mail, item), "AXFrame")->value,
              AccessibilityValue(makeRect(frame.minX() + 4, frame.minY() - 1, frame.width(), frame.height())));
    EXPECT_EQ(tree.attribute(Element::statusItem(mail, item), "AXEnabled")->value, AccessibilityValue(false));

    ASSERT_TRUE(call("control.setExtrasMenuBar", {{"bundleIdentifier", "com.example.mail"}, {"extrasMenuBar", false}}).ok());
    // The application still answers the query; it is the value that is empty. Dereferencing the
    // answer before comparing keeps the two cases apart.
    EXPECT_EQ(tree.attribute(Element::application(mail), "AXExtrasMenuBar")->value, std::nullopt);
    ASSERT_TRUE(call("control.setFinishedLaunching", {{"pid", mail}, {"finishedLaunching", false}}).ok());
    EXPECT_FALSE(world.process(mail)->finishedLaunching);
    // A window number that belongs to nothing is refused with a failed reply, not silently
    // accepted.
    EXPECT_FALSE(call("control.setAXEnabled", {{"window", 99999}, {"axEnabled", false}}).ok());
}

TEST_F(WorldAccessibilityTest, EveryMenuBarStripShowsTheFrontmostApplicationsMenuBarUnlessFullScreen) {
    const Pid mail = launch("com.example.mail");
    world.activate(mail);
    DisplayDescription external = plainDisplay();
    const DisplayID other = world.attachDisplay(external);
    const Rect otherFrame = world.display(other)->frame;
    const Point corner = otherFrame.origin;
    EXPECT_EQ(tree.elementAt(corner), Element::menuBar(mail));
    // The same kind of point, 20 across and 10 down, gives the bar itself on the second display
    // and the first menu on the built-in one. Both name the same process.
    EXPECT_EQ(tree.elementAt({otherFrame.minX() + 20, 10}), Element::menuBar(mail)) << "its menus are on the active bar";
    EXPECT_EQ(tree.elementAt({20, 10}), Element::menuBarItem(mail, 0));

    // With a full-screen space showing, the corner that answered with the bar a moment ago answers
    // with nothing.
    world.switchSpace(other, world.addSpace(other, SpaceKind::fullScreen));
    EXPECT_EQ(tree.elementAt(corner), std::nullopt);
}

// A hidden section's divider stretches 10000 points to the left, far over the application menus; a hit test there
// still finds the menus and the bar, as on a Mac, and finds the divider only right of the last menu. Without
// menus in front the divider answers wherever it lies.
TEST_F(WorldAccessibilityTest, AStatusItemStretchedOverTheApplicationMenusLeavesThemTheHitTest) {
    const Pid mail = launch("com.example.mail");
    world.setActivationPolicy(mail, ActivationPolicy::regular);
    world.activate(mail);
    const StatusItemID divider = addItem(vellPid(), "Vell.ControlItem.Hidden", std::nullopt, 10000);
    settle();
    // The divider must really reach the left edge. If it stopped short, the cases at the corner
    // and over the menus would pass without testing any overlap.
    ASSERT_LE(frameOf(divider).minX(), 0);
    // The boundary is taken from the menu layout instead of being written as a number. If the last
    // menu ended at 400, then 399.5 would have to find menu 6 and 400.5 the divider.
    const double menusEnd = applicationMenus(*world.process(mail), *world.display(builtIn)).back().frame.maxX();
    const Element dividerElement = Element::statusItem(vellPid(), divider);
    const struct {
        const char* name;
        Point point;
        std::optional<Element> found;
    } cases[] = {
        {"the bar's corner", {0, 0}, Element::menuBar(mail)},
        {"the Apple menu", {20, 10}, Element::menuBarItem(mail, 0)},
        {"the end of the last menu", {menusEnd - 0.5, 10}, Element::menuBarItem(mail, 6)},
        {"right of the last menu", {menusEnd + 0.5, 10}, dividerElement},
        {"below the bar", {0, 40}, std::nullopt},
    };
    for (const auto& testCase : cases) EXPECT_EQ(tree.elementAt(testCase.point), testCase.found) << testCase.name;

    // The divider has not moved; only the policy changed. The corner that gave the menu bar in the
    // first case now gives the divider.
    world.setActivationPolicy(mail, ActivationPolicy::accessory);
    EXPECT_EQ(tree.elementAt({0, 0}), dividerElement) << "no menus in front";
}

TEST_F(WorldAccessibilityTest, AnActiveApplicationWithItsMainMenuHiddenShowsNoMenus) {
    const Pid mail = launch("com.example.mail");
    world.setActivationPolicy(mail, ActivationPolicy::regular);
    world.activate(mail);
    ASSERT_EQ(tree.elementAt({20, 10}), Element::menuBarItem(mail, 0));

    // The client starts as an accessory, which shows no menus in any case. It is made regular
    // first so that the hidden main menu is what accounts for the missing menus.
    call("workspace.setActivationPolicy", {{"policy", "regular"}});
    call("workspace.setMainMenuHidden", {{"hidden", true}});
    call("workspace.activateSelf", nlohmann::json::object());
    EXPECT_EQ(tree.elementAt({20, 10}), Element::menuBar(vellPid())) << "the bar is there, without menus";
    // Existence agrees with the hit test: with the main menu hidden, the first menu is no element
    // at all, not merely one that cannot be hit.
    EXPECT_FALSE(tree.exists(Element::menuBarItem(vellPid(), 0)));

    call("workspace.deactivate", nlohmann::json::object());
    EXPECT_EQ(tree.elementAt({20, 10}), Element::menuBarItem(mail, 0)) << "the application active before is back";
}

// The application in front quits while its bar is still asked about: the hit test answers no element of it.
TEST_F(WorldAccessibilityTest, AHitTestOnTheBarOfAnApplicationThatHasQuitAnswersNoElementOfIt) {
    call("workspace.setActivationPolicy", {{"policy", "regular"}});
    call("workspace.activateSelf", nlohmann::json::object());
    const nlohmann::json hitTest = {{"element", Element::systemWide()}, {"point", {20, 10}}};
    // Establishes that the bar belonged to the client before it quits; without this the checks
    // after termination could hold trivially.
    ASSERT_EQ(call("accessibility.elementAtPosition", hitTest).result, nlohmann::json(Element::menuBarItem(vellPid(), 0)));

    call("workspace.terminate", nlohmann::json::object());
    const Reply found = call("accessibility.elementAtPosition", hitTest);
    // Either a failed reply or some other element is acceptable after the quit. What must not come
    // back is the menu or the bar of the process that ended.
    if (found.ok()) {
        EXPECT_NE(found.result, nlohmann::json(Element::menuBarItem(vellPid(), 0)));
        EXPECT_NE(found.result, nlohmann::json(Element::menuBar(vellPid())));
    }
}

TEST_F(WorldAccessibilityTest, AHungApplicationsAnswerSaysSoWhileItsProcessIsStillKnown) {
    const Pid mail = launch("com.example.mail");
    world.setUnresponsive(mail, true);
    const nlohmann::json element = Element::application(mail);
    const Reply read = call("accessibility.attributeValue", {{"element", element}, {"attribute", "AXTitle"}});
    EXPECT_EQ(read.error, static_cast<std::int32_t>(AXErrorCode::cannotComplete));
    // The reply carries a result beside its error, so a caller can tell an application that hangs
    // from other causes of the same error code.
    EXPECT_EQ(read.result, (nlohmann::json{{"notAnswering", true}}));
    // The pid is still given for a hung application, since this question does not need the
    // application to respond.
    EXPECT_EQ(call("accessibility.pid", {{"element", element}}).result, mail);

    // Quitting replaces the hang: the same element now gives the invalid-element error instead of
    // cannotComplete.
    world.quit(mail);
    EXPECT_EQ(call("accessibility.attributeValue", {{"element", element}, {"attribute", "AXTitle"}}).error,
              static_cast<std::int32_t>(AXErrorCode::invalidUIElement));
}

}  // namespace
}  // namespace vell::sim::test
