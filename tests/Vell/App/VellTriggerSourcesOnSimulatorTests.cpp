#include "tests/Vell/App/Support/SettingsWindowListing.h"
#include "tests/Vell/App/Support/SimulatedKeys.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::grantScreenCapture;
using test::kSpace;
using test::kTab;
using test::runDefaults;
using test::VellOnSimulatorTest;

// Vell launched before with its sheets answered, its settings window opening on the Trigger Sources pane, which
// the person goes through with the keyboard: the fourth Tab (past the sidebar's search field) reaches the pane's
// first enabled control, the menu option (All Off before it waits disabled while no source is on), the next ones
// the sources in their order.
class VellTriggerSourcesOnSimulatorTest : public VellOnSimulatorTest {
protected:
    VellTriggerSourcesOnSimulatorTest()
        : VellOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasCompletedFirstLaunch", "hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Developer"}).status, 0);
              grantScreenCapture(configHome);
          }) {}

    bool settingsWindowShows() { return test::settingsWindowFrame(simulator.run({"windows"}).out).has_value(); }
    void press(const char* keyCode, int times, const std::vector<std::string>& modifiers = {}) {
        for (int press = 0; press < times; ++press) {
            std::vector<std::string> arguments{"key", keyCode};
            if (!modifiers.empty()) arguments.insert(arguments.end(), modifiers.begin(), modifiers.end());
            ASSERT_EQ(simulator.run(arguments).status, 0);
        }
    }
    std::string storedFlags() { return defaults({"read", kDomain, "TriggerFeatureFlags"}).out; }

    static constexpr int kTabsToMenuOption = 4;
    // "Energy Mode" is the thirteenth source.
    static constexpr int kTabsToEnergyMode = kTabsToMenuOption + 13;
};

TEST_F(VellTriggerSourcesOnSimulatorTest, SwitchingEnergyModeOnStoresItsRawValueAndAllOffStoresAnEmptyList) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    ASSERT_TRUE(waitFor([&] { return settingsWindowShows(); })) << simulator.run({"windows"}).out;
    ASSERT_TRUE(waitFor([&] { return test::settingsWindowIsKey(simulator.run({"windows"}).out); }))
        << simulator.run({"windows"}).out;

    press(kTab, kTabsToEnergyMode);
    press(kSpace, 1);
    ASSERT_TRUE(waitFor([&] { return storedFlags().find("lowPowerMode") != std::string::npos; })) << storedFlags();

    // Back past the sources and the menu option to "All Off", enabled now.
    press(kTab, kTabsToEnergyMode - kTabsToMenuOption + 1, {"--modifiers", "shift"});
    press(kSpace, 1);
    EXPECT_TRUE(waitFor([&] { return storedFlags().find("lowPowerMode") == std::string::npos; })) << storedFlags();
    EXPECT_EQ(defaults({"read", kDomain, "TriggerFeatureFlags"}).status, 0) << "an empty list, stored";
}

}  // namespace
}  // namespace vell
