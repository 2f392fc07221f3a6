#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;

// One line of `vell-sim layout`.
struct LayoutItem {
    std::string window;
    double x = 0;
    double width = 0;
    std::string owner;
    std::string title;
    bool onScreen = false;
};

std::vector<LayoutItem> parseLayout(const std::string& text) {
    std::vector<LayoutItem> items;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        if (fields.size() != 7) continue;
        items.push_back({fields[0], std::stod(fields[1]), std::stod(fields[2]), fields[4], fields[5], fields[6] == "on-screen"});
    }
    return items;
}

// The real Vell, from its bundle in the build, on a `vell-sim serve` of the wide display where it is trusted, with
// settings, logs and caches of its own. Real processes answer in real time: each wait looks again until a bound.
class VellOnSimulatorTest : public ::testing::Test {
protected:
    static constexpr auto kBound = 60s;

    VellOnSimulatorTest() : VellOnSimulatorTest(std::string(VELL_SCENARIOS_DIR) + "/wide-display.json") {}
    explicit VellOnSimulatorTest(const std::string& scenario) : simulator({"--scenario", scenario}) {}
    ~VellOnSimulatorTest() override {
        vell.stop();
        simulator.stop();
    }

    std::vector<LayoutItem> layout() { return parseLayout(simulator.run({"layout"}).out); }
    std::optional<LayoutItem> item(const std::string& title) {
        for (const LayoutItem& shown : layout()) {
            if (shown.title == title) return shown;
        }
        return std::nullopt;
    }
    // The other applications' items on screen.
    int othersOnScreen() {
        int count = 0;
        for (const LayoutItem& shown : layout()) count += shown.onScreen && shown.owner != "Vell";
        return count;
    }
    bool waitFor(const std::function<bool()>& done) {
        for (const auto deadline = std::chrono::steady_clock::now() + kBound; std::chrono::steady_clock::now() < deadline;) {
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return done();
    }
    // The person clicks the middle of Vell's icon.
    void clickVellIcon() {
        const auto icon = item("Vell.ControlItem.Visible");
        ASSERT_TRUE(icon);
        const auto x = std::to_string(static_cast<int>(icon->x + icon->width / 2));
        ASSERT_EQ(simulator.run({"click", x, "12"}).status, 0);
    }

    // The person's hotkeys, stored before Vell starts: Option-Command-Space toggles the hidden section and
    // Control-Option-H automatic rehiding (each the JSON [key code, modifiers] as data, in hexadecimal).
    bool storeHotkeys() {
        const test::ToolResult stored = test::runTool(
            "defaults",
            {"write", "com.dravik.Vell", "Hotkeys", "-dict", "ToggleHiddenSection", "-data", "5b34392c31305d",
             "ToggleAutoRehide", "-data", "5b342c335d"},
            {{"XDG_CONFIG_HOME", simulator.configHome().string()}});
        EXPECT_EQ(stored.status, 0) << stored.err;
        return stored.status == 0;
    }
    // The lines of `vell-sim notifications`.
    std::vector<std::string> notifications() {
        std::vector<std::string> lines;
        std::istringstream listed(simulator.run({"notifications"}).out);
        for (std::string line; std::getline(listed, line);) lines.push_back(line);
        return lines;
    }

    const test::TemporaryFolder home{"vell-home"};
    sim::test::SimulatorProcess simulator;
    const bool hotkeysStored = storeHotkeys();
    test::ToolProcess vell{"../Vell.app/Contents/MacOS/Vell",
                           {},
                           {{"VELL_SIM_SOCKET", simulator.socket().string()},
                            {"XDG_CONFIG_HOME", simulator.configHome().string()},
                            {"XDG_STATE_HOME", (home.path() / "state").string()},
                            {"XDG_CACHE_HOME", (home.path() / "cache").string()},
                            {"XDG_DATA_HOME", (home.path() / "data").string()}}};
};

TEST_F(VellOnSimulatorTest, ItsControlItemsJoinTheBarAndClicksOnItsIconShowAndHideTheHiddenSection) {
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Visible") && item("Vell.ControlItem.Hidden"); }))
        << simulator.run({"layout"}).out;
    ASSERT_TRUE(waitFor([&] { return othersOnScreen() > 0; }));
    const int whileHidden = othersOnScreen();

    clickVellIcon();
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;
    const test::TemporaryFolder pictures("snapshots");
    EXPECT_EQ(simulator.run({"snapshot", (pictures.path() / "shown.png").string()}).status, 0);

    clickVellIcon();
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() == whileHidden; })) << simulator.run({"layout"}).out;
}

// The person Command-drags another application's item onto its neighbour: every section shows, and stays shown
// after the drop.
TEST_F(VellOnSimulatorTest, ThePersonsCommandDragOfAnItemShowsEverySection) {
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Hidden") && othersOnScreen() > 1; }))
        << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();
    std::vector<LayoutItem> others;
    for (const LayoutItem& shown : layout()) {
        if (shown.onScreen && shown.owner != "Vell") others.push_back(shown);
    }
    ASSERT_GE(others.size(), 2u);
    const auto onto = std::to_string(static_cast<int>(others[1].x + others[1].width / 2));
    ASSERT_EQ(simulator.run({"drag", others[0].window, "--to", onto}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;
}

// The empty stretch of the wide display's menu bar, between Finder's menus and the items.
TEST_F(VellOnSimulatorTest, ClicksAndScrollingInEmptyMenuBarSpaceShowAndHideTheHiddenSection) {
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Hidden") && othersOnScreen() > 0; }))
        << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();
    const auto shown = [&] { return waitFor([&] { return othersOnScreen() > whileHidden; }); };
    // Vell looks away from the person's input while it moves items itself, as it may after a show: the person
    // scrolls on until the section hides.
    const auto scrolledAway = [&] {
        return waitFor([&] { return simulator.run({"scroll", "-12", "0"}).status == 0 && othersOnScreen() == whileHidden; });
    };

    ASSERT_EQ(simulator.run({"click", "1200", "12"}).status, 0);
    EXPECT_TRUE(shown()) << simulator.run({"layout"}).out;
    EXPECT_TRUE(scrolledAway()) << simulator.run({"layout"}).out;

    // Without the always-hidden section, the second click of a double click leaves what the first showed.
    ASSERT_EQ(simulator.run({"click", "1200", "12", "--count", "2"}).status, 0);
    EXPECT_TRUE(shown()) << simulator.run({"layout"}).out;
    EXPECT_TRUE(scrolledAway()) << simulator.run({"layout"}).out;
}

TEST_F(VellOnSimulatorTest, ItsHotkeysToggleTheHiddenSectionAndAutomaticRehidingWithFeedback) {
    ASSERT_TRUE(hotkeysStored);
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Hidden") && othersOnScreen() > 0; }))
        << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();

    ASSERT_EQ(simulator.run({"key", "49", "--modifiers", "cmd,opt"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"key", "49", "--modifiers", "cmd,opt"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() == whileHidden; })) << simulator.run({"layout"}).out;

    const auto feedback = [](const char* title) { return std::vector<std::string>{std::string("HotkeyToggleFeedback\t") + title + "\t"}; };
    ASSERT_EQ(simulator.run({"key", "4", "--modifiers", "ctrl,opt"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return notifications() == feedback("Automatic rehiding is off"); }))
        << simulator.run({"notifications"}).out;
    ASSERT_EQ(simulator.run({"key", "4", "--modifiers", "ctrl,opt"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return notifications() == feedback("Automatic rehiding is on"); }))
        << simulator.run({"notifications"}).out;
}

TEST_F(VellOnSimulatorTest, QuitsWithStatusZeroWhenThePersonQuitsItOnTheMac) {
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Visible").has_value(); }));
    EXPECT_EQ(simulator.run({"quit", "com.dravik.Vell"}).status, 0);
    EXPECT_EQ(vell.wait(), 0);
    EXPECT_TRUE(waitFor([&] { return !item("Vell.ControlItem.Visible"); })) << "its items leave with it";
}

TEST_F(VellOnSimulatorTest, QuitsWithStatusZeroOnATerminationSignal) {
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Visible").has_value(); }));
    EXPECT_EQ(vell.stop(), 0);
}

// The wide display with a projector beside it, and Vell set to go into zen mode while the screen is presented.
class VellDuringPresentationTest : public VellOnSimulatorTest {
protected:
    VellDuringPresentationTest() : VellOnSimulatorTest(writeScenario()) {}
    ~VellDuringPresentationTest() override { std::filesystem::remove(scenarioPath()); }

    static std::filesystem::path scenarioPath() {
        return std::filesystem::temp_directory_path() / ("vell-presentation-" + std::to_string(getpid()) + ".json");
    }
    static std::string writeScenario() {
        nlohmann::json scenario = nlohmann::json::parse(std::ifstream(std::string(VELL_SCENARIOS_DIR) + "/wide-display.json"));
        scenario["displays"].push_back({{"name", "Projector"}, {"size", {1280, 720}}, {"scale", 1}});
        scenario["defaults"]["com.dravik.Vell"]["AutoZenWhileSharingScreen"] = true;
        std::ofstream(scenarioPath()) << scenario.dump();
        return scenarioPath().string();
    }
};

TEST_F(VellDuringPresentationTest, MirroringTheDisplayPutsTheShownSectionAwayAndItsEndBringsItBack) {
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Hidden") && othersOnScreen() > 0; }))
        << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();
    clickVellIcon();
    ASSERT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;

    ASSERT_EQ(simulator.run({"mirror", "2", "--of", "1"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() == whileHidden; })) << simulator.run({"layout"}).out;

    ASSERT_EQ(simulator.run({"unmirror", "2"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;
}

}  // namespace
}  // namespace vell
