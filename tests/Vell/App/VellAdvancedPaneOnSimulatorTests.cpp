#include "Platform/Geometry/RectOperations.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace vell {
namespace {

using test::runDefaults;
using test::Screenshot;
using test::VellSettingsOnSimulatorTest;

// Vell set up before, its sheets answered, its settings last shown on the pane given: the person opens the
// settings and works the pane with the mouse and keys, looking at the wide display (scale 2) to find its controls.
class VellSettingsPaneToolsOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    explicit VellSettingsPaneToolsOnSimulatorTest(const char* pane, Preparation more = {})
        : VellSettingsOnSimulatorTest([pane, more](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", pane}).status, 0);
              if (more) more(configHome);
          }) {}

    // The system's red, a destructive action's colour.
    static bool isRed(const Screenshot::Colour& colour) { return colour[0] > 180 && colour[1] < 90 && colour[2] < 90; }
    // The topmost label of a destructive button in the pane's detail: the first red text from the top.
    static std::optional<Point> findFirstRedLabel(const Screenshot& screen, const Rect& frame) {
        for (double y = frame.minY() + 40; y < frame.maxY(); y += 0.5) {
            for (double x = frame.minX() + 200; x < frame.maxX(); x += 0.5) {
                if (isRed(screen.at({x, y}))) return Point{x, y + 2};
            }
        }
        return std::nullopt;
    }
    // The frame of the dialog Vell shows over its settings: its other window with a picture and no title.
    std::optional<Rect> dialogFrame() {
        for (const test::ListedWindow& window : test::parseWindows(simulator.run({"windows"}).out)) {
            if (window.bundleIdentifier == kDomain && window.title.empty() && window.hasImage) return window.frame;
        }
        return std::nullopt;
    }
    // The middle of the dialog's destructive button as a person tells it from the others: the one filled with the
    // system's red, its title on the red, wherever in the row it stands and however tall the row is drawn.
    static std::optional<Point> redButton(const Screenshot& screen, const Rect& dialog) {
        Rect red = kNullRect;
        for (double y = dialog.midY(); y < dialog.maxY(); y += 0.5) {
            for (double x = dialog.minX(); x < dialog.maxX(); x += 0.5) {
                if (isRed(screen.at({x, y}))) red = unionOf(red, makeRect(x, y, 0.5, 0.5));
            }
        }
        if (isNull(red) || red.width() < 20) return std::nullopt;
        return Point{red.midX(), red.midY()};
    }
    // The pane's detail, right of the pane list and below the toolbar.
    static Rect detail(const Rect& frame) {
        return makeRect(frame.minX() + 200, frame.minY() + 40, frame.width() - 200, frame.height() - 40);
    }
    std::set<std::filesystem::path> logFiles() const {
        std::set<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(home.path() / "state" / "Vell" / "Logs", error)) {
            if (entry.path().extension() == ".log") files.insert(entry.path());
        }
        return files;
    }
};

class VellAdvancedPaneOnSimulatorTest : public VellSettingsPaneToolsOnSimulatorTest {
protected:
    VellAdvancedPaneOnSimulatorTest() : VellSettingsPaneToolsOnSimulatorTest("Advanced") {}
};

TEST_F(VellAdvancedPaneOnSimulatorTest, SwitchingDiagnosticLoggingOnStoresItAndStartsANewLogFile) {
    const std::set<std::filesystem::path> before = logFiles();
    const std::optional<Rect> opened = openSettings();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = *opened;

    // The logging switch is the only one left in sight once the pane is scrolled to its end.
    const auto middle = [](double value) { return std::to_string(static_cast<int>(value)); };
    ASSERT_EQ(simulator.run({"move", middle(frame.midX()), middle(frame.midY())}).status, 0);
    for (int notch = 0; notch < 20; ++notch) ASSERT_EQ(simulator.run({"scroll", "0", "-10"}).status, 0);
    std::optional<Point> loggingSwitch;
    ASSERT_TRUE(waitFor([&] {
        return (loggingSwitch = test::findSwitch(look(), frame)).has_value();
    }));
    ASSERT_TRUE(click(*loggingSwitch));

    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "EnableDiagnosticLogging"}).out == "1\n"; }))
        << defaults({"read", kDomain, "EnableDiagnosticLogging"}).out;
    EXPECT_TRUE(waitFor([&] {
        for (const auto& file : logFiles()) {
            if (!before.contains(file)) return true;
        }
        return false;
    })) << "a new log file in the log folder";
}

// The person's settings changed from their built-in values, the settings last shown on the Tools pane.
class VellToolsPaneOnSimulatorTest : public VellSettingsPaneToolsOnSimulatorTest {
protected:
    VellToolsPaneOnSimulatorTest()
        : VellSettingsPaneToolsOnSimulatorTest("Tools", [](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "RehideInterval", "-float", "7"}).status, 0);
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "EnableAlwaysHiddenSection", "-bool", "true"}).status,
                        0);
          }) {}
};

TEST_F(VellToolsPaneOnSimulatorTest, ResettingVellFromTheToolsPaneRestoresTheDefaultsShowsTheStatusAndKeepsRunning) {
    const std::optional<Rect> opened = openSettings();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = *opened;
    std::optional<Point> resetButton;
    ASSERT_TRUE(waitFor([&] { return (resetButton = findFirstRedLabel(look(), frame)).has_value(); }))
        << "\"Reset Vell\", the first destructive button";
    const Screenshot before = look();
    ASSERT_TRUE(click(*resetButton));
    std::optional<Rect> confirmation;
    ASSERT_TRUE(waitFor([&] { return (confirmation = dialogFrame()).has_value(); })) << "the confirmation";
    std::optional<Point> confirm;
    ASSERT_TRUE(waitFor([&] { return (confirm = redButton(look(), *confirmation)).has_value(); }));
    ASSERT_TRUE(click(*confirm)) << "its red button, \"Reset\"";

    // The reset writes its keys one after another, and another process may read between two of them.
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "RehideInterval"}).out == "15\n"; }))
        << defaults({"read", kDomain, "RehideInterval"}).out;
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "EnableAlwaysHiddenSection"}).out == "0\n"; }))
        << defaults({"read", kDomain, "EnableAlwaysHiddenSection"}).out;
    EXPECT_TRUE(waitFor([&] { return !dialogFrame() && before.differsWithin(look(), detail(frame)); }))
        << "the confirmation gone, the status line under the tools";
    EXPECT_EQ(vell.poll(), std::nullopt) << "Vell keeps running";
}

}  // namespace
}  // namespace vell
