#include "Platform/Defaults/UserDefaults.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/ScopedEnvironmentVariable.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Vell/App/Support/VellEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;

constexpr char kRestoringDomain[] = "com.dravik.Vell";
constexpr char kRestoringSavedOrderKey[] = "MenuBarItemManager.savedSectionOrder";
constexpr char kRestoringVell[] = "../Vell.app/Contents/MacOS/Vell";

// The real Vell, from its bundle in the build, on a `vell-sim serve` of the wide display, writing its diagnostic log
// into a home of its own; started and stopped by the test, in that home each time. Real processes answer in real
// time: each wait looks again until a bound.
class VellRestoringTheSavedLayoutTest : public ::testing::Test {
protected:
    // Vell writes its diagnostic log, and its hidden divider is stored beside Spotlight's item, so that this item
    // stands in the visible section.
    VellRestoringTheSavedLayoutTest() {
        for (const std::vector<std::string>& setting :
             {std::vector<std::string>{"EnableDiagnosticLogging", "-bool", "true"},
              std::vector<std::string>{"NSStatusItem Preferred Position Vell.ControlItem.Hidden", "-float", "15"}}) {
            std::vector<std::string> arguments = {"write", kRestoringDomain};
            arguments.insert(arguments.end(), setting.begin(), setting.end());
            const test::ToolResult written = test::runTool(test::builtTool("defaults").string(), arguments,
                                                           {{"XDG_CONFIG_HOME", simulator.configHome().string()}});
            EXPECT_EQ(written.status, 0) << written.err;
        }
    }
    ~VellRestoringTheSavedLayoutTest() override {
        vell.reset();
        simulator.stop();
    }

    void startVell() {
        vell.emplace(kRestoringVell, std::vector<std::string>{}, test::vellEnvironment(simulator, home.path()));
    }
    void quitVell() {
        ASSERT_EQ(simulator.run({"quit", kRestoringDomain}).status, 0);
        ASSERT_EQ(vell->wait(), 0);
        vell.reset();
    }
    static bool waitFor(const std::function<bool()>& done) {
        for (const auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return done();
    }
    // The diagnostic log's lines that `matches` picks, over all of Vell's launches in this home.
    std::vector<std::string> diagnosticLines(const std::function<bool(const std::string&)>& matches) const {
        std::vector<std::string> picked;
        const auto logs = home.path() / "state" / "Vell" / "Logs";
        if (!std::filesystem::exists(logs)) return picked;
        for (const auto& file : std::filesystem::directory_iterator(logs)) {
            std::ifstream lines(file.path());
            for (std::string line; std::getline(lines, line);) {
                if (matches(line)) picked.push_back(line);
            }
        }
        return picked;
    }
    std::size_t logLinesWith(const std::string& text) const {
        return diagnosticLines([&](const std::string& line) { return line.find(text) != std::string::npos; }).size();
    }
    // The lines of the layout applies and the settling periods, for the message of a failure.
    std::string applyLines() const {
        std::string text;
        for (const std::string& line : diagnosticLines([](const std::string& line) {
                 return std::ranges::any_of(std::array<std::string_view, 3>{"apply", "Profile layout", "settling"},
                                            [&](std::string_view part) { return line.find(part) != std::string::npos; });
             })) {
            text += line + "\n";
        }
        return text;
    }
    // The titles `vell-sim layout` lists right of the hidden divider.
    std::vector<std::string> titlesRightOfHiddenDivider() {
        std::vector<std::string> titles;
        bool pastDivider = false;
        std::istringstream lines(simulator.run({"layout"}).out);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> fields = test::tabSeparatedFields(line);
            if (fields.size() != 7) continue;
            if (pastDivider) titles.push_back(fields[5]);
            pastDivider = pastDivider || fields[5] == "Vell.ControlItem.Hidden";
        }
        return titles;
    }
    // Reads or changes Vell's stored settings from this process, as they lie on disk while Vell is stopped.
    void editStoredSettings(const std::function<void(UserDefaults&)>& edit) const {
        const test::ScopedEnvironmentVariable configuration("XDG_CONFIG_HOME", simulator.configHome().string());
        UserDefaults stored(kRestoringDomain);
        edit(stored);
    }
    using StoredOrder = std::map<std::string, std::vector<std::string>>;
    static StoredOrder storedOrder(const UserDefaults& stored) {
        StoredOrder order;
        for (const auto& [section, value] : stored.dictionaryValue(kRestoringSavedOrderKey).value_or(PlistDictionary{})) {
            const PlistArray* identifiers = value.getIf<PlistArray>();
            if (!identifiers) continue;
            for (const PlistValue& identifier : *identifiers) {
                if (const std::string* text = identifier.getIf<std::string>()) order[section].push_back(*text);
            }
        }
        return order;
    }
    static void storeOrder(UserDefaults& stored, const StoredOrder& order) {
        PlistDictionary dictionary;
        for (const auto& [section, identifiers] : order) {
            dictionary.emplace(section, PlistArray(identifiers.begin(), identifiers.end()));
        }
        stored.set(kRestoringSavedOrderKey, std::move(dictionary));
    }

    const test::TemporaryFolder home{"vell-home"};
    sim::test::SimulatorProcess simulator{
        {"--scenario", (test::fromBuildTree(VELL_SCENARIOS_DIR) / "wide-display.json").string()}};
    std::optional<test::ToolProcess> vell;
};

// Vell saved its order; while it is stopped an item of another application is moved in the stored order from the
// hidden to the visible section. After the next start Vell puts the item into the visible section.
TEST_F(VellRestoringTheSavedLayoutTest, AnItemMovedToTheVisibleSectionInTheStoredOrderIsPutThereAfterTheNextStart) {
    startVell();
    ASSERT_TRUE(waitFor([&] { return logLinesWith("performSetup: settling period ended") > 0; }));
    // The hidden item nearest the divider, of an application other than the system's.
    std::string moved;
    ASSERT_TRUE(waitFor([&] {
        editStoredSettings([&](UserDefaults& stored) {
            const StoredOrder order = storedOrder(stored);
            const auto hidden = order.find("hidden");
            if (hidden == order.end()) return;
            const auto candidate = std::find_if(hidden->second.rbegin(), hidden->second.rend(),
                                                [](const std::string& identifier) {
                                                    return !identifier.starts_with("com.apple.");
                                                });
            if (candidate != hidden->second.rend()) moved = *candidate;
        });
        return !moved.empty();
    })) << simulator.run({"layout"}).out;
    const std::string title = moved.substr(moved.find(':') + 1);
    ASSERT_EQ(std::ranges::count(titlesRightOfHiddenDivider(), title), 0) << simulator.run({"layout"}).out;
    quitVell();

    editStoredSettings([&](UserDefaults& stored) {
        StoredOrder order = storedOrder(stored);
        std::erase(order["hidden"], moved);
        order["visible"].insert(order["visible"].begin(), moved);
        storeOrder(stored, order);
    });

    startVell();

    EXPECT_TRUE(waitFor([&] { return std::ranges::count(titlesRightOfHiddenDivider(), title) == 1; }))
        << title << "\n" << simulator.run({"layout"}).out << applyLines();
    EXPECT_GT(logLinesWith("applySavedLayout: dispatching bulk apply ("), 0u);
}

}  // namespace
}  // namespace vell
