#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"

#include <gmock/gmock.h>

#include <string>

namespace vell {
namespace {

using ::testing::HasSubstr;

// Each executable makes its platform before anything else: without a simulated Mac to join it stops at once,
// saying so under its own name.
TEST(ExecutableTest, EachStopsWithAClearMessageWhenTheSimulatedMacIsNotRunning) {
    const test::TemporaryFolder empty("no-sim");
    const std::string socket = (empty.path() / "vell-sim.sock").string();
    // The bundle lies beside the tools' folder.
    const struct {
        std::string executable;
        std::string name;
    } cases[] = {
        {"../Vell.app/Contents/MacOS/Vell", "Vell"},
        {"../Vell.app/Contents/XPCServices/Pellis.xpc/Contents/MacOS/Pellis", "com.dravik.Vell.Pellis"},
        {"../Vell.app/Contents/XPCServices/Corvin.xpc/Contents/MacOS/Corvin", "com.dravik.Vell.Corvin"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const test::ToolResult result = test::runTool(testCase.executable, {}, {{"VELL_SIM_SOCKET", socket}});
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.err, HasSubstr(testCase.name + ": vell-sim is not running at " + socket));
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace vell
