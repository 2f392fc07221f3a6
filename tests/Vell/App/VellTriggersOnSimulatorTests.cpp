/*
 * Runs Vell on the simulator with one stored trigger that watches for a running application, and
 * checks both the menu bar item and the notification. The fixture stores the trigger and its
 * feature flag through the callback given to SimulatedVell; the test then launches and quits the
 * watched application. Each step waits for its effect before the next, since the later checks
 * build on the state reached.
 */
#include "tests/Vell/App/Support/SimulatedVell.h"

#include <gmock/gmock.h>

#include <string>

namespace vell::test {
namespace {

constexpr char kWatchedApplication[] = "com.example.watched";
constexpr char kAppRevealedTitle[] = "Dropbox";

// Vell on the wide display with a trigger stored, its feature on: Dropbox's item shows while the watched
// application runs, with a notification.
class VellTriggersOnSimulatorTest : public ::testing::Test {
protected:
    SimulatedVell vell{fromBuildTree(VELL_SCENARIOS_DIR) / "wide-display.json", [](SimulatedVell& preparing) {
                           EXPECT_TRUE(preparing.writeData(
                               "MenuBarItemTriggers",
                               R"([{"id":"00000000-0000-4000-8000-0000000000e1","name":"While watched runs",)"
                               R"("isEnabled":true,"itemIdentifier":"com.getdropbox.dropbox:Dropbox",)"
                               R"("itemDisplayName":"Dropbox","revealSection":"visible","hideSection":"hidden",)"
                               R"("condition":{"appRunning":{"bundleID":")" +
                                   std::string(kWatchedApplication) + R"("}},"notifyOnReveal":true}])"));
                           EXPECT_TRUE(preparing.writeStrings("TriggerFeatureFlags", {"appRunning"}));
                       }};

    std::string bar() const { return vell.simulator().run({"layout"}).out; }
};

TEST_F(VellTriggersOnSimulatorTest, AnItemShowsWhileTheApplicationItWatchesRuns) {
    ASSERT_TRUE(vell.waitFor([&] {
        // Requiring the item to be listed yet off screen tells a hidden item from one that has not
        // appeared at all, which would also count as not on screen.
        return vell.hidesTheHiddenSection() && vell.item(kAppRevealedTitle) && !vell.isOnScreen(kAppRevealedTitle);
    })) << bar();

    // The identifier must equal the bundleID in the stored condition, so both come from the same
    // constant.
    ASSERT_EQ(vell.simulator().run({"launch", kWatchedApplication, "--name", "Watched"}).status, 0);
    EXPECT_TRUE(vell.waitFor([&] { return vell.isOnScreen(kAppRevealedTitle); })) << bar();
    EXPECT_TRUE(vell.waitFor([&] { return vell.notificationsWith("TriggerFired").size() == 1; }))
        << vell.simulator().run({"notifications"}).out;

    ASSERT_EQ(vell.simulator().run({"quit", kWatchedApplication}).status, 0);
    EXPECT_TRUE(vell.waitFor([&] { return !vell.isOnScreen(kAppRevealedTitle); })) << bar();
    // The count covers the whole run, so the reveal's single notification is still in it; one sent
    // on hiding would make it 2. It is read only after the wait for the item to hide.
    EXPECT_EQ(vell.notificationsWith("TriggerFired").size(), 1u) << "hiding tells nothing";
}

}  // namespace
}  // namespace vell::test
