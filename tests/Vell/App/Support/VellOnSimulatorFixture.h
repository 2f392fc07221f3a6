#pragma once

#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Vell/App/Support/VellEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The real Vell on `vell-sim serve`, as the end-to-end tests of each area drive it.

namespace vell::test {

using namespace std::chrono_literals;

// One line of `vell-sim layout`.
struct LayoutItem {
    std::string window;
    double x = 0;
    double width = 0;
    std::string pid;
    std::string owner;
    std::string title;
    bool onScreen = false;
};

inline std::vector<LayoutItem> parseLayout(const std::string& text) {
    std::vector<LayoutItem> items;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = test::tabSeparatedFields(line);
        if (fields.size() != 7) continue;
        items.push_back({fields[0], std::stod(fields[1]), std::stod(fields[2]), fields[3], fields[4], fields[5],
                         fields[6] == "on-screen"});
    }
    return items;
}

// The `defaults` tool on the settings under `configHome`.
inline test::ToolResult runDefaults(const std::filesystem::path& configHome, const std::vector<std::string>& arguments) {
    return test::runTool(test::builtTool("defaults").string(), arguments, {{"XDG_CONFIG_HOME", configHome.string()}});
}

// The person lets Vell capture the screen on the `vell-sim serve` whose settings are under `configHome`.
inline void grantScreenCapture(const std::filesystem::path& configHome) {
    const test::ToolResult granted =
        test::runTool("vell-sim", {"grant", "screen-capture", "com.dravik.Vell"},
                      {{"VELL_SIM_SOCKET", (configHome.parent_path() / "vell-sim.sock").string()}});
    ASSERT_EQ(granted.status, 0) << granted.err;
}

// The real Vell, from its bundle in the build, on a `vell-sim serve` of the wide display where it is trusted, with
// settings, logs and caches of its own; `prepare` writes its settings before it starts. Real processes answer in
// real time: each wait looks again until a bound.
class VellOnSimulatorTest : public ::testing::Test {
protected:
    static constexpr auto kBound = 60s;
    static constexpr double kHidingDividerWidth = 10000;
    static constexpr char kDomain[] = "com.dravik.Vell";

    // Given the folder of the settings, before Vell starts.
    using Preparation = std::function<void(const std::filesystem::path&)>;
    // A command that runs Vell, given after it as it would run it itself (an absolute path, then Vell's own
    // arguments); none runs Vell directly.
    using Launcher = std::vector<std::string>;
    static constexpr char kWideDisplay[] = "wide-display.json";
    // What Vell is started with beyond its settings and folders: arguments, and more variables.
    struct Launch {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
    };
    // Vell on the scenario of that name.
    explicit VellOnSimulatorTest(Preparation prepare = {}, const std::string& scenario = kWideDisplay,
                                 Launcher launcher = {}, Launch launch = {})
        : simulator{{"--scenario", (test::fromBuildTree(VELL_SCENARIOS_DIR) / scenario).string()}},
          prepare_(std::move(prepare)),
          launcher_(std::move(launcher)),
          launch_(std::move(launch)) {}

    ~VellOnSimulatorTest() override {
        vell.stop();
        simulator.stop();
    }

    // The `defaults` tool on Vell's settings.
    test::ToolResult defaults(const std::vector<std::string>& arguments) {
        return runDefaults(simulator.configHome(), arguments);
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
    // Whether Vell watches the person's clicks: it holds a monitor of left mouse-downs (event type 1). Its items
    // stand in the bar before its set-up gets that far, and a click before then goes unseen, as on a Mac.
    bool isListening() {
        std::istringstream taps(simulator.run({"taps"}).out);
        for (std::string line; std::getline(taps, line);) {
            const std::vector<std::string> fields = test::tabSeparatedFields(line);
            if (fields.size() != 6 || !fields[2].starts_with("globalMonitor") || fields[5] != "enabled") continue;
            std::istringstream events(fields[4]);
            for (std::string type; std::getline(events, type, ',');) {
                if (type == "1") return true;
            }
        }
        return false;
    }
    // Waits until Vell is set up with the hidden section hidden: it watches the person's clicks, and the hidden
    // divider has grown to push its items off the bar, leaving at least `others` items of other applications on
    // screen. Counting before the divider grows would take the moment when every item still shows for the hidden
    // state.
    bool waitUntilReadyAndHidden(int others = 1) {
        return waitFor([&] {
            const auto divider = item("Vell.ControlItem.Hidden");
            return divider && divider->width >= kHidingDividerWidth && othersOnScreen() >= others && isListening();
        });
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

    // The items of each section as the saved order names them ("visible", "hidden", ...), left to right, each by
    // its title (what follows the identifier's colon).
    using SectionTitles = std::map<std::string, std::vector<std::string>>;
    SectionTitles savedOrder() {
        SectionTitles order;
        std::istringstream lines(defaults({"read", kDomain, "MenuBarItemManager.savedSectionOrder"}).out);
        std::vector<std::string>* section = nullptr;
        for (std::string line; std::getline(lines, line);) {
            if (const auto opens = line.find(" = ("); opens != std::string::npos) {
                section = &order[line.substr(line.find_first_not_of(' '), opens - line.find_first_not_of(' '))];
            } else if (const auto colon = line.find(':'); section && colon != std::string::npos) {
                section->push_back(line.substr(colon + 1, line.find('"', colon) - colon - 1));
            }
        }
        return order;
    }
    // The bar's items by section as `vell-sim layout` shows them: those left of the hidden divider are hidden, the
    // rest visible.
    SectionTitles barOrder() {
        SectionTitles order;
        bool pastDivider = false;
        for (const LayoutItem& shown : layout()) {
            if (shown.title == "Vell.ControlItem.Hidden") {
                pastDivider = true;
                continue;
            }
            order[pastDivider ? "visible" : "hidden"].push_back(shown.title);
        }
        return order;
    }
    bool waitUntilTheSavedOrderFollowsTheBar() {
        return waitFor([&] { return savedOrder() == barOrder(); });
    }
    std::string describeOrders() {
        std::ostringstream text;
        for (const auto& [what, order] : {std::pair{"saved", savedOrder()}, std::pair{"bar", barOrder()}}) {
            text << what << ":";
            for (const auto& [section, titles] : order) {
                text << " " << section << "=";
                for (const std::string& title : titles) text << title << ",";
            }
            text << "\n";
        }
        return text.str() + simulator.run({"layout"}).out;
    }

    std::map<std::string, std::string> vellEnvironment() const {
        auto environment = test::vellEnvironment(simulator, home.path());
        environment.insert(launch_.environment.begin(), launch_.environment.end());
        return environment;
    }
    static constexpr char kVellExecutable[] = "../Vell.app/Contents/MacOS/Vell";
    std::string launchedTool() const { return launcher_.empty() ? std::string(kVellExecutable) : launcher_.front(); }
    std::vector<std::string> launchedArguments() const {
        if (launcher_.empty()) return launch_.arguments;
        std::vector<std::string> arguments(launcher_.begin() + 1, launcher_.end());
        arguments.push_back(test::builtTool(kVellExecutable).lexically_normal().string());
        arguments.insert(arguments.end(), launch_.arguments.begin(), launch_.arguments.end());
        return arguments;
    }

    const test::TemporaryFolder home{"vell-home"};
    sim::test::SimulatorProcess simulator;
    const bool hotkeysStored = storeHotkeys();
    const Preparation prepare_;
    const Launcher launcher_;
    const Launch launch_;
    test::ToolProcess vell{(prepare_ ? prepare_(simulator.configHome()) : void(), launchedTool()), launchedArguments(),
                           vellEnvironment()};
};

// Vell writing its diagnostic log, which tells when its start-up settling has ended: until then a reading of the
// bar is published but never saved, as the items of a starting Mac may still be arriving.
class VellWithDiagnosticLogTest : public VellOnSimulatorTest {
protected:
    // `prepare` writes more settings, on the scenario named.
    explicit VellWithDiagnosticLogTest(Preparation prepare = {}, const std::string& scenario = kWideDisplay)
        : VellOnSimulatorTest(
              [prepare](const std::filesystem::path& configHome) {
                  ASSERT_EQ(
                      runDefaults(configHome, {"write", kDomain, "EnableDiagnosticLogging", "-bool", "true"}).status, 0);
                  if (prepare) prepare(configHome);
              },
              scenario) {}

    // How many lines of the diagnostic log match, over all Vell's launches in this home.
    int logLinesThat(const std::function<bool(const std::string&)>& matches) const {
        int count = 0;
        const auto logs = home.path() / "state" / "Vell" / "Logs";
        if (!std::filesystem::exists(logs)) return 0;
        for (const auto& file : std::filesystem::directory_iterator(logs)) {
            std::ifstream lines(file.path());
            for (std::string line; std::getline(lines, line);) count += matches(line);
        }
        return count;
    }
    // How many times Vell has ended its start-up settling, over all its launches in this home.
    int settlingsEnded() const {
        return logLinesThat([](const std::string& line) { return line.ends_with("performSetup: settling period ended"); });
    }
    bool waitUntilSettled(int launches = 1) {
        return waitFor([&] { return settlingsEnded() >= launches; });
    }
};

}  // namespace vell::test
