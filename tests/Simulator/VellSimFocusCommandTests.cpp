/*
 * Drives the display, Space, notification and Focus commands of vell-sim and checks their
 * tab-separated output and exit status. Each test has a fresh server, and the commands within it
 * build on one another, so a display attached by one is listed by the next. Output is split into
 * lines and fields before it is compared.
 */
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/TabSeparated.h"

#include <gmock/gmock.h>

#include <sstream>

namespace vell::sim::test {
namespace {

using ::testing::ElementsAre;

// The lines of a command's output, each split at its tabs.
std::vector<std::vector<std::string>> tabbedLinesOf(const std::string& out) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream listed(out);
    // An empty output gives no lines, and the newline at the end adds no empty one.
    for (std::string line; std::getline(listed, line);) lines.push_back(vell::test::tabSeparatedFields(line));
    return lines;
}

// The person's Focus, the menu bars and the Spaces through vell-sim's own commands, on a server of the default
// scenario.
class VellSimFocusCommandTest : public ::testing::Test {
protected:
    vell::test::ToolResult run(const std::vector<std::string>& arguments) const { return simulator.run(arguments); }

    SimulatorProcess simulator;
};

TEST_F(VellSimFocusCommandTest, DisplaysAndSpacesAreListedWithTheActiveMenuBarAndEachCurrentSpace) {
    ASSERT_EQ(run({"attach-display", "1280", "800", "--name", "Side"}).status, 0);
    // The attached display becomes number 2, beside the one the scenario starts with.
    ASSERT_EQ(run({"active-display", "2"}).status, 0);
    const auto displays = tabbedLinesOf(run({"displays"}).out);
    ASSERT_EQ(displays.size(), 2u);
    // The last field marks the active menu bar, so making display 2 active leaves a dash on the
    // first.
    EXPECT_EQ(displays[0][3], "-");
    EXPECT_THAT(displays[1], ElementsAre("2", ::testing::SizeIs(36), "Side", "active"));
    EXPECT_THAT(tabbedLinesOf(run({"spaces", "--display", "2"}).out),
                ElementsAre(ElementsAre("2", "1", ::testing::_, "", "current")));
    EXPECT_EQ(tabbedLinesOf(run({"spaces"}).out).back()[0], "2") << "every display's, in display order";
    // There is no display 9, so the command fails.
    EXPECT_EQ(run({"active-display", "9"}).status, 1);
}

TEST_F(VellSimFocusCommandTest, AnotherProcessesNoticeIsListedWithoutInformation) {
    ASSERT_EQ(run({"post-distributed", "com.example.ping"}).status, 0);
    // A notice posted without information is listed with an empty object after the tab.
    EXPECT_EQ(run({"distributed-notifications"}).out, "com.example.ping\t{}\n");
}

TEST_F(VellSimFocusCommandTest, TheFocusCommandsTakeOnOrOffAndAFilterNameOnlyWithAFilter) {
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"focus", "on"}, 0},
        {{"focus", "on", "--mode", "Work", "--filter", "6F9619FF-8B86-D011-B42D-00C04FC964FF", "--filter-name", "Desk"}, 0},
        {{"focus", "on", "--filter", "none"}, 0},
        {{"focus", "off"}, 0},
        {{"focus", "maybe"}, 1},
        {{"focus", "on", "--filter-name", "Desk"}, 1},
        {{"focus"}, 1},
    };
    for (const auto& testCase : cases) {
        // One case has a single argument, so reading the second unchecked would run past its end.
        SCOPED_TRACE(testCase.arguments.size() > 1 ? testCase.arguments[1] : "none");
        const vell::test::ToolResult result = run(testCase.arguments);
        EXPECT_EQ(result.status, testCase.status) << result.err;
    }
}

}  // namespace
}  // namespace vell::sim::test
