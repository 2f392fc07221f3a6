#include "Vell/MenuBar/MenuBarAppearanceCoding.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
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
                     std::map<std::string, std::string>{{"VELL_SIM_SOCKET", simulator.socket().string()},
                                                        {"XDG_CONFIG_HOME", simulator.configHome().string()},
                                                        {"XDG_STATE_HOME", (home.path() / "state").string()},
                                                        {"XDG_CACHE_HOME", (home.path() / "cache").string()},
                                                        {"XDG_DATA_HOME", (home.path() / "data").string()}});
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

}  // namespace
}  // namespace vell
