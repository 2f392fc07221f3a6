#include "Platform/Bundle/Bundle.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Vell/Foundation/BundleProperties.h"
#include "tests/Support/BuildTree.h"
#include "tests/Vell/App/Support/SettingsWindowListing.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <string>

namespace vell {
namespace {

using test::grantScreenCapture;
using test::runDefaults;
using test::VellOnSimulatorTest;

// Vell launched before with every permission, so that its settings window opens only when the person asks; the
// window is found in the window server's list once it shows what Vell draws.
class VellSettingsSheetsOnSimulatorTest : public VellOnSimulatorTest {
protected:
    explicit VellSettingsSheetsOnSimulatorTest(std::vector<const char*> seen = {})
        : VellOnSimulatorTest([seen](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "hasCompletedFirstLaunch", "-bool", "true"}).status, 0);
              for (const char* key : seen) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, key, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "About"}).status, 0);
              grantScreenCapture(configHome);
          }) {}

    // Until the settings window is the key window, the person's keys reach none of it.
    bool openSettings() {
        EXPECT_EQ(simulator.run({"open", kDomain}).status, 0);
        return waitFor([&] { return test::settingsWindowIsKey(simulator.run({"windows"}).out); });
    }
    std::string storedBool(const char* key) { return defaults({"read", kDomain, key}).out; }
    // Looks again for a second at most.
    static bool waitForBriefly(const std::function<bool()>& done) {
        for (int look = 0; look < 20; ++look) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }
};

TEST_F(VellSettingsSheetsOnSimulatorTest, ReturnAnswersTheConsentSheetTurningAutomaticChecksOnBeforeTheTour) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(openSettings()) << simulator.run({"windows"}).out;
    EXPECT_EQ(defaults({"read", kDomain, "hasSeenUpdateConsent"}).status, 1) << "the sheet waits for its answer";
    ASSERT_EQ(simulator.run({"key", "36"}).status, 0);
    // The answer's writes reach the stored domain one by one: the updater's key may come a moment after the flag.
    EXPECT_TRUE(waitFor([&] { return storedBool("hasSeenUpdateConsent") == "1\n"; }));
    EXPECT_TRUE(waitFor([&] { return storedBool("SUEnableAutomaticChecks") == "1\n"; }))
        << "the updater's automatic checks";
    EXPECT_EQ(defaults({"read", kDomain, "hasSeenOnboarding"}).status, 1) << "the tour follows, not yet seen";
}

// The About pane of a settings window whose sheets were answered before.
class VellAboutPaneOnSimulatorTest : public VellSettingsSheetsOnSimulatorTest {
protected:
    VellAboutPaneOnSimulatorTest() : VellSettingsSheetsOnSimulatorTest({"hasSeenUpdateConsent", "hasSeenOnboarding"}) {}

    test::Screenshot look() {
        return test::Screenshot(simulator.wholeDisplay());
    }
    // How many points of the frame, one a point, show the blue of the application icon's tile.
    static int iconBluePoints(const test::Screenshot& screen, const Rect& frame) {
        int points = 0;
        for (double y = frame.minY(); y < frame.maxY(); y += 1) {
            for (double x = frame.minX(); x < frame.maxX(); x += 1) {
                const test::Screenshot::Colour colour = screen.at({x, y});
                points += colour[0] < 120 && colour[1] >= 80 && colour[1] <= 150 && colour[2] > 220;
            }
        }
        return points;
    }
    std::optional<test::ListedWindow> window(const std::function<bool(const test::ListedWindow&)>& matches) {
        for (const test::ListedWindow& listed : test::parseWindows(simulator.run({"windows"}).out)) {
            if (listed.bundleIdentifier == kDomain && listed.hasImage && listed.onScreen && matches(listed)) return listed;
        }
        return std::nullopt;
    }

};

// The pane's header shows the application's icon, its blue tile some 140 points across, where the simulated Mac's
// drawing of a file's icon, black on white, stood.
TEST_F(VellAboutPaneOnSimulatorTest, TheHeaderShowsTheApplicationsIcon) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(openSettings()) << simulator.run({"windows"}).out;
    const Rect frame = window([](const test::ListedWindow& listed) { return listed.title == "Vell"; })->frame;
    int blue = 0;
    EXPECT_TRUE(waitFor([&] { return (blue = iconBluePoints(look(), frame)) > 120 * 120; })) << blue << " points";
}

// The person checks for updates with "Update", where the feed cannot be read: an alert as wide as a Mac's, with
// the application's icon, says so and what to do, and its OK closes it.
TEST_F(VellAboutPaneOnSimulatorTest, UpdateAnswersAFeedThatCannotBeReadInAnAlertWithTheApplicationsIcon) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(openSettings()) << simulator.run({"windows"}).out;
    const Rect frame = window([](const test::ListedWindow& listed) { return listed.title == "Vell"; })->frame;
    // "Update" at the trailing end of the updates' rows, below the header: its dark label's first line.
    std::optional<Point> update;
    ASSERT_TRUE(waitFor([&] {
        const test::Screenshot screen = look();
        for (double y = frame.minY() + 250; y < frame.maxY() && !update; y += 0.5) {
            for (double x = frame.maxX() - 130; x < frame.maxX() - 20; x += 0.5) {
                const test::Screenshot::Colour colour = screen.at({x, y});
                if (colour[0] < 90 && colour[1] < 90 && colour[2] < 90) {
                    update = Point{x, y + 4};
                    break;
                }
            }
        }
        return update.has_value();
    }));
    ASSERT_EQ(simulator.run({"click", std::to_string(static_cast<int>(update->x)), std::to_string(static_cast<int>(update->y))})
                  .status,
              0);

    const auto alert = [&] {
        return window([](const test::ListedWindow& listed) {
            return listed.title.empty() && listed.level == windowLevels::modalPanel;
        });
    };
    std::optional<test::ListedWindow> shown;
    ASSERT_TRUE(waitFor([&] { return (shown = alert()).has_value(); })) << simulator.run({"windows"}).out;
    EXPECT_EQ(shown->frame.width(), 420) << "as wide as a Mac's alert";
    EXPECT_TRUE(waitFor([&] { return iconBluePoints(look(), shown->frame) > 40 * 40; })) << "its icon";
    ASSERT_EQ(simulator.run({"key", "36"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return !alert(); })) << "OK closes it";
}

TEST_F(VellAboutPaneOnSimulatorTest, TheCopyButtonPutsTheVersionLineOnTheMacsPasteboard) {
    const auto bundle = Bundle::at(test::fromBuildTree("Vell.app"));
    ASSERT_TRUE(bundle);
    const std::string line =
        "Version " + versionString(*bundle).value_or("?") + " (" + buildString(*bundle).value_or("?") + ")";
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(openSettings()) << simulator.run({"windows"}).out;
    EXPECT_EQ(simulator.run({"pasteboard"}).out, "");
    // The person tabs from the pane list into the pane, to its first control, the copy button, and presses it;
    // a press on a control before it copies nothing.
    bool copied = false;
    for (int tabs = 0; tabs < 4 && !copied; ++tabs) {
        ASSERT_EQ(simulator.run({"key", "48"}).status, 0);
        ASSERT_EQ(simulator.run({"key", "49"}).status, 0);
        copied = waitForBriefly([&] { return simulator.run({"pasteboard"}).out == line; });
    }
    EXPECT_TRUE(copied)
        << simulator.run({"pasteboard"}).out;
}

}  // namespace
}  // namespace vell
