#include "Platform/Geometry/Geometry.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Vell/App/Support/VellEnvironment.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;

constexpr char kAppearanceDomain[] = "com.dravik.Vell";
constexpr char kAppearanceKey[] = "MenuBarAppearanceConfigurationV2";

// Bytes as the `defaults` tool takes them after -data and shows them between angle brackets, four to a group.
std::string hexOfBytes(std::string_view bytes, bool grouped) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        if (grouped && index > 0 && index % 4 == 0) text += ' ';
        const auto byte = static_cast<unsigned char>(bytes[index]);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xf];
    }
    return text;
}

std::string shownData(const PlistData& data) {
    return "<" + hexOfBytes(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), true) + ">\n";
}

// One line of `vell-sim windows` or `vell-sim layout`, by its fields.
std::vector<std::vector<std::string>> listedLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(test::tabSeparatedFields(line));
    return lines;
}

// A window of `vell-sim windows` as the overlay tests look at it.
struct OverlayListedWindow {
    std::string title;
    Rect frame;
    int level = 0;
    std::string alpha;
};

std::vector<OverlayListedWindow> vellWindowsIn(const std::string& text) {
    std::vector<OverlayListedWindow> windows;
    for (const auto& fields : listedLines(text)) {
        if (fields.size() < 12 || fields[2] != kAppearanceDomain) continue;
        windows.push_back({fields[3],
                           makeRect(std::stod(fields[4]), std::stod(fields[5]), std::stod(fields[6]), std::stod(fields[7])),
                           std::stoi(fields[8]), fields[11]});
    }
    return windows;
}

// The real Vell, from its bundle in the build, on a `vell-sim serve` of the wide display, with its diagnostic log
// on and settings, logs and caches of its own; the test stores what it needs, then launches it. Real processes
// answer in real time: each wait looks again until a bound.
class VellAppearanceOnSimulatorTest : public ::testing::Test {
protected:
    static constexpr auto kBound = 60s;

    VellAppearanceOnSimulatorTest() {
        EXPECT_EQ(defaults({"write", kAppearanceDomain, "EnableDiagnosticLogging", "-bool", "true"}).status, 0);
    }
    ~VellAppearanceOnSimulatorTest() override {
        if (vell) vell->stop();
        simulator.stop();
    }

    test::ToolResult defaults(const std::vector<std::string>& arguments) const {
        return test::runTool(test::builtTool("defaults").string(), arguments,
                             {{"XDG_CONFIG_HOME", simulator.configHome().string()}});
    }
    void storeAppearance(std::string_view json) const {
        const test::ToolResult stored =
            defaults({"write", kAppearanceDomain, kAppearanceKey, "-data", hexOfBytes(json, false)});
        ASSERT_EQ(stored.status, 0) << stored.err;
    }
    std::string storedAppearance() const { return defaults({"read", kAppearanceDomain, kAppearanceKey}).out; }

    void launch() {
        vell.emplace("../Vell.app/Contents/MacOS/Vell", std::vector<std::string>{},
                     test::vellEnvironment(simulator, home.path()));
    }

    bool waitFor(const std::function<bool()>& done) const {
        for (const auto deadline = std::chrono::steady_clock::now() + kBound; std::chrono::steady_clock::now() < deadline;) {
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return done();
    }
    // The lines of the diagnostic log with `text`, over all Vell's launches in this home.
    std::string logLinesWith(const std::string& text) const {
        std::string found;
        const auto logs = home.path() / "state" / "Vell" / "Logs";
        if (!std::filesystem::exists(logs)) return found;
        for (const auto& file : std::filesystem::directory_iterator(logs)) {
            std::ifstream lines(file.path());
            for (std::string line; std::getline(lines, line);) {
                if (line.find(text) != std::string::npos) found += line + "\n";
            }
        }
        return found;
    }
    bool logHasLineWith(const std::string& text) const { return !logLinesWith(text).empty(); }
    bool waitUntilSettled() const {
        return waitFor([&] { return logHasLineWith("performSetup: settling period ended"); });
    }

    // Launched before and with leave to capture the screen, Vell opens no window of its own at launch, and the
    // application in front keeps its menus in the bar.
    void launchWithEveryPermission() {
        ASSERT_EQ(defaults({"write", kAppearanceDomain, "hasCompletedFirstLaunch", "-bool", "true"}).status, 0);
        const test::ToolResult granted = simulator.run({"grant", "screen-capture", kAppearanceDomain});
        ASSERT_EQ(granted.status, 0) << granted.err;
        launch();
    }
    std::vector<OverlayListedWindow> vellWindows() const { return vellWindowsIn(simulator.run({"windows"}).out); }
    std::optional<OverlayListedWindow> vellWindowTitled(const std::string& title) const {
        for (const OverlayListedWindow& window : vellWindows()) {
            if (window.title == title) return window;
        }
        return std::nullopt;
    }
    // The detector's probe: Vell's 1 x 1 window.
    std::optional<OverlayListedWindow> probe() const {
        for (const OverlayListedWindow& window : vellWindows()) {
            if (window.frame.width() == 1 && window.frame.height() == 1) return window;
        }
        return std::nullopt;
    }
    // The x and width of the bar's item of that title in `vell-sim layout`.
    std::optional<std::pair<double, double>> barItem(const std::string& title) const {
        for (const auto& fields : listedLines(simulator.run({"layout"}).out)) {
            if (fields.size() == 7 && fields[5] == title) return std::pair{std::stod(fields[1]), std::stod(fields[2])};
        }
        return std::nullopt;
    }

    const test::TemporaryFolder home{"vell-appearance-home"};
    sim::test::SimulatorProcess simulator{
        {"--scenario", (test::fromBuildTree(VELL_SCENARIOS_DIR) / "wide-display.json").string()}};
    std::optional<test::ToolProcess> vell;
};

// Vell reads the stored appearance at set-up and writes it back whole in its own form: every member, those the
// store left out with their defaults.
TEST_F(VellAppearanceOnSimulatorTest, AStoredAppearanceOfAFewMembersIsWrittenBackWholeOnceSetUp) {
    constexpr std::string_view kFewMembers = R"({"shapeKind":1,"leftMargin":4,"isDynamic":false})";
    storeAppearance(kFewMembers);
    const PlistData few(kFewMembers.begin(), kFewMembers.end());
    const std::string whole =
        shownData(encodeMenuBarAppearanceConfigurationData(decodeMenuBarAppearanceConfigurationData(few)));
    ASSERT_NE(whole, shownData(few));

    launch();
    EXPECT_TRUE(waitFor([&] { return storedAppearance() == whole; })) << storedAppearance();
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(storedAppearance(), whole);
}

TEST_F(VellAppearanceOnSimulatorTest, AStoredAppearanceWithAShapeOutOfRangeIsLoggedAndLeftByteForByte) {
    constexpr std::string_view kOutOfRange = R"({"shapeKind":7,"leftMargin":4})";
    storeAppearance(kOutOfRange);
    const std::string stored = storedAppearance();

    launch();
    EXPECT_TRUE(waitFor([&] {
        return logHasLineWith(
            "[ERROR] [MenuBarAppearanceManager] Error decoding menu bar appearance configuration: shapeKind: Invalid "
            "MenuBarShapeKind: 7");
    }));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(storedAppearance(), stored);
}

// The wide display's menu bar is 24 points high: the overlay covers it and the 5-point band below, across the
// display, just below the status level for the default's tint; the probe floats at the display's middle. Both
// show over the bar as the launch leaves it, the hidden section hidden. The person's clicks on Vell's icon go
// through the overlay: one shows the section, the next hides it again.
TEST_F(VellAppearanceOnSimulatorTest, NothingStoredShowsAnOverlayOverTheMenuBarAndTheProbeAndClicksGoThroughIt) {
    launchWithEveryPermission();
    const auto hiddenDividerWidth = [&] {
        const auto divider = barItem("Vell.ControlItem.Hidden");
        return divider ? divider->second : 0.0;
    };
    const auto clickVellIcon = [&] {
        const auto icon = barItem("Vell.ControlItem.Visible");
        ASSERT_TRUE(icon);
        ASSERT_EQ(simulator.run({"click", std::to_string(static_cast<int>(icon->first + icon->second / 2)), "12"}).status,
                  0);
    };
    ASSERT_TRUE(waitFor([&] { return hiddenDividerWidth() >= 10000; })) << simulator.run({"layout"}).out;
    ASSERT_TRUE(waitUntilSettled());

    ASSERT_TRUE(waitFor([&] { return vellWindowTitled("Menu Bar Overlay").has_value() && probe().has_value(); }))
        << simulator.run({"windows"}).out << logLinesWith("[MenuBarOverlayPanel]");
    EXPECT_GE(hiddenDividerWidth(), 10000) << simulator.run({"layout"}).out;
    const OverlayListedWindow overlay = *vellWindowTitled("Menu Bar Overlay");
    EXPECT_EQ(overlay.frame, makeRect(0, 0, 2560, 29));
    EXPECT_EQ(overlay.level, 24);
    EXPECT_EQ(overlay.alpha, "1");
    const OverlayListedWindow shownProbe = *probe();
    EXPECT_EQ(shownProbe.frame.minX(), 1280);
    EXPECT_NEAR(shownProbe.frame.minY(), 720, 1);
    EXPECT_EQ(shownProbe.level, 3);
    EXPECT_EQ(shownProbe.alpha, "0");

    clickVellIcon();
    EXPECT_TRUE(waitFor([&] { return hiddenDividerWidth() < 10000; })) << simulator.run({"layout"}).out;
    clickVellIcon();
    EXPECT_TRUE(waitFor([&] { return hiddenDividerWidth() >= 10000; })) << simulator.run({"layout"}).out;
}

TEST_F(VellAppearanceOnSimulatorTest, AStoredAppearanceThatDrawsNothingShowsNeitherOverlayNorProbe) {
    storeAppearance(R"({"staticConfiguration":{"tintKind":0}})");
    launchWithEveryPermission();
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_FALSE(vellWindowTitled("Menu Bar Overlay")) << simulator.run({"windows"}).out;
    EXPECT_FALSE(probe()) << simulator.run({"windows"}).out;
}

}  // namespace
}  // namespace vell
