#include "Simulator/Model/AccessibilityTree.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

namespace vell::sim::test {
namespace {

using Element = AccessibilityElement;

class WorldAccessibilityTest : public SimulatedMacTest {
protected:
    AccessibilityTree tree{world};

    Reply call(std::string_view method, nlohmann::json args) { return vell.call(method, std::move(args)); }
};

TEST_F(WorldAccessibilityTest, TrustIsKeptByBundleIdentifierAndOnlyAnUntrustedAskerIsPrompted) {
    const Pid first = launch("com.example.tool");
    EXPECT_FALSE(world.checkAccessibilityTrust(first, false));
    EXPECT_FALSE(world.checkAccessibilityTrust(first, true));
    EXPECT_EQ(world.accessibilityPromptCount("com.example.tool"), 1);

    ASSERT_TRUE(call("control.setAccessibilityTrusted", {{"pid", first}, {"trusted", true}}).ok());
    world.quit(first);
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
    EXPECT_TRUE(tree.exists(Element::statusItem(mail, item)));
    EXPECT_FALSE(tree.exists(Element::statusItem(vellPid(), item))) << "an item belongs to the process that made it";
    EXPECT_TRUE(tree.exists(Element::window(mail, window)));
    EXPECT_TRUE(tree.exists(Element::menuBar(mail)));
    EXPECT_FALSE(tree.exists(Element::menuBar(vellPid()))) << "an accessory application shows no menus";
    EXPECT_TRUE(tree.exists(Element::extrasMenuBar(vellPid())));

    world.removeStatusItem(item);
    world.closeWindow(window);
    EXPECT_FALSE(tree.exists(Element::statusItem(mail, item)));
    EXPECT_FALSE(tree.exists(Element::window(mail, window)));
    world.quit(mail);
    EXPECT_FALSE(tree.exists(Element::application(mail)));
    EXPECT_TRUE(tree.exists(Element::systemWide()));
}

TEST_F(WorldAccessibilityTest, EveryMenuBarStripShowsTheFrontmostApplicationsMenuBarUnlessFullScreen) {
    const Pid mail = launch("com.example.mail");
    world.activate(mail);
    DisplayDescription external = plainDisplay();
    const DisplayID other = world.attachDisplay(external);
    const Rect otherFrame = world.display(other)->frame;
    const Point corner = otherFrame.origin;
    EXPECT_EQ(tree.elementAt(corner), Element::menuBar(mail));
    EXPECT_EQ(tree.elementAt({otherFrame.minX() + 20, 10}), Element::menuBar(mail)) << "its menus are on the active bar";
    EXPECT_EQ(tree.elementAt({20, 10}), Element::menuBarItem(mail, 0));

    world.switchSpace(other, world.addSpace(other, SpaceKind::fullScreen));
    EXPECT_EQ(tree.elementAt(corner), std::nullopt);
}

TEST_F(WorldAccessibilityTest, AHungApplicationsAnswerSaysSoWhileItsProcessIsStillKnown) {
    const Pid mail = launch("com.example.mail");
    world.setUnresponsive(mail, true);
    const nlohmann::json element = Element::application(mail);
    const Reply read = call("accessibility.attributeValue", {{"element", element}, {"attribute", "AXTitle"}});
    EXPECT_EQ(read.error, static_cast<std::int32_t>(AXErrorCode::cannotComplete));
    EXPECT_EQ(read.result, (nlohmann::json{{"notAnswering", true}}));
    EXPECT_EQ(call("accessibility.pid", {{"element", element}}).result, mail);

    world.quit(mail);
    EXPECT_EQ(call("accessibility.attributeValue", {{"element", element}, {"attribute", "AXTitle"}}).error,
              static_cast<std::int32_t>(AXErrorCode::invalidUIElement));
}

}  // namespace
}  // namespace vell::sim::test
