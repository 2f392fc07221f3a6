/*
 * Runs the Vell executable as a child process with different command lines and checks the exit
 * status, the printed text and the preferences domain it leaves behind. The tests share the domain
 * with the child: they seed it through UserDefaults, run the tool to its end, then read it back
 * through a new UserDefaults object. The seeding has to come before the run, and the reading after
 * it.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/App/LayoutReset.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TemporaryHome.h"
#include "tests/Support/ToolProcess.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::HasSubstr;

constexpr char kVell[] = "../Vell.app/Contents/MacOS/Vell";
constexpr char kDomain[] = "com.dravik.Vell";
constexpr char kResetLine[] = "Vell: menu bar layout reset. Start Vell again to rebuild it.\n";

// Joins the parts with single spaces, which belong to the key: "Preferred Position" and
// "Vell.ControlItem.Hidden" give "NSStatusItem Preferred Position Vell.ControlItem.Hidden".
std::string statusItemKey(const std::string& keyName, const std::string& autosaveName) {
    return "NSStatusItem " + keyName + " " + autosaveName;
}

// The real executable against a home of its own and a simulator socket where nothing listens: the reset must
// not need the simulated Mac, and anything that is not the reset starts the application, which then stops
// for want of it.
class LayoutResetCommandTest : public ::testing::Test {
protected:
    test::ToolResult runVell(const std::vector<std::string>& arguments) {
        return test::runTool(kVell, arguments, {{"VELL_SIM_SOCKET", (noSimulator_.path() / "none.sock").string()}});
    }

    // GoogleTest builds a new fixture for each test, so each starts with its own home, while
    // several runs inside one test share it.
    test::TemporaryHome home_{"layout-reset"};
    test::TemporaryFolder noSimulator_{"no-sim"};
};

TEST_F(LayoutResetCommandTest, TheOptionAnywhereRemovesTheLayoutKeysWritesBothPositionsAndKeepsTheRest) {
    const std::vector<std::vector<std::string>> argumentLists = {
        {"--reset-layout"},
        {"-psn_0_1", "--reset-layout", "--verbose"},
        {"--other", "--reset-layout"},
    };
    for (const auto& arguments : argumentLists) {
        // The three lists hold 1, 3 and 2 arguments, so the count alone tells which one failed.
        SCOPED_TRACE(arguments.size());
        {
            // Seeded again in each round: the positions 0 and 1 left by the round before would
            // otherwise let a run that wrote nothing pass.
            UserDefaults defaults(kDomain);
            for (const std::string_view key : kLayoutResetKeys) defaults.set(key, PlistValue(std::string("stale")));
            defaults.set(statusItemKey("Preferred Position", "Vell.ControlItem.Visible"), PlistValue(812.0));
            defaults.set(statusItemKey("Preferred Position", "Vell.ControlItem.Hidden"), PlistValue(300.0));
            // This position and the Visible flag below have keys built like the two that are
            // rewritten, so they show that the reset picks exact keys and not a whole family.
            defaults.set(statusItemKey("Preferred Position", "Vell.ControlItem.AlwaysHidden"), PlistValue(77.0));
            defaults.set(statusItemKey("Visible", "Vell.ControlItem.Hidden"), PlistValue(false));
            defaults.set("MenuBarItemGroups", PlistValue(std::string("groups")));
        }

        const test::ToolResult result = runVell(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, kResetLine);

        const UserDefaults defaults(kDomain);
        for (const std::string_view key : kLayoutResetKeys) EXPECT_EQ(defaults.value(key), std::nullopt) << key;
        EXPECT_EQ(defaults.realValue(statusItemKey("Preferred Position", "Vell.ControlItem.Visible")), 0.0);
        EXPECT_EQ(defaults.realValue(statusItemKey("Preferred Position", "Vell.ControlItem.Hidden")), 1.0);
        EXPECT_EQ(defaults.realValue(statusItemKey("Preferred Position", "Vell.ControlItem.AlwaysHidden")), 77.0);
        EXPECT_EQ(defaults.boolValue(statusItemKey("Visible", "Vell.ControlItem.Hidden")), false);
        EXPECT_EQ(defaults.stringValue("MenuBarItemGroups"), "groups");
    }
}

TEST_F(LayoutResetCommandTest, AResetOfAnEmptyDomainStillWritesBothPositions) {
    // Nothing is seeded here, so the positions must be written even where there is no old value to
    // replace.
    const test::ToolResult result = runVell({"--reset-layout"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kResetLine);
    const UserDefaults defaults(kDomain);
    EXPECT_EQ(defaults.realValue(statusItemKey("Preferred Position", "Vell.ControlItem.Visible")), 0.0);
    EXPECT_EQ(defaults.realValue(statusItemKey("Preferred Position", "Vell.ControlItem.Hidden")), 1.0);
}

TEST_F(LayoutResetCommandTest, NearMissesStartTheApplicationAndResetNothing) {
    // Each differs from the option in one way: letter case, an attached value, a single dash, a
    // trailing space. Only the exact whole argument counts.
    for (const std::string argument : {"--Reset-Layout", "--reset-layout=1", "-reset-layout", "--reset-layout "}) {
        SCOPED_TRACE(argument);
        UserDefaults(kDomain).set("NewItemsSection", PlistValue(std::string("hidden")));
        const test::ToolResult result = runVell({argument});
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.err, HasSubstr("Vell: vell-sim is not running"));
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(UserDefaults(kDomain).stringValue("NewItemsSection"), "hidden");
    }
}

}  // namespace
}  // namespace vell
