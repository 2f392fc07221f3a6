/*
 * Checks the bridging calls for window frames, levels, counts and lists, for unresponsive
 * processes and for connection properties. A test arranges the simulated world or arms a fault,
 * makes the call, then compares the answer with the world's own state. The log and the recorded
 * calls are the second half of each check. Both logged() and calls() hand over what has gathered
 * since they were last read, so a reading also clears the ground for the next step.
 */
#include "tests/Shared/WindowServer/WindowServerFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class BridgingWindowTest : public WindowServerFixture {
protected:
    // Reads the expected answer straight from the world, front to back, because the bridging list
    // is compared with it element by element and in order.
    std::vector<WindowID> onScreenInWorld() const {
        std::vector<WindowID> windows;
        for (const auto window : world.windows().frontToBack()) {
            if (world.windows().find(window)->onScreen) windows.push_back(window);
        }
        return windows;
    }
};

TEST_F(BridgingWindowTest, FramesLevelsAndCounts) {
    // The item sits flush with the right edge of a display 1512 wide, so its x is 1512 - 30 =
    // 1482.
    EXPECT_EQ(bridging.cgsGetScreenRectForWindow(windowNumberOf(right)), makeRect(1512 - 30, 0, 30, 37));
    EXPECT_EQ(bridging.cgsGetWindowLevel(windowNumberOf(right)), windowLevelForKey(WindowLevelKey::status));
    EXPECT_EQ(bridging.cgsGetWindowLevel(menuBarWindowOf(builtIn)), windowLevelForKey(WindowLevelKey::mainMenu));
    EXPECT_EQ(bridging.cgsGetWindowCount(), static_cast<std::int32_t>(world.windows().count()));
    EXPECT_EQ(bridging.cgsGetOnScreenWindowCount(), static_cast<std::int32_t>(onScreenInWorld().size()));
    EXPECT_THAT(bridging.cgsGetOnScreenWindowList(), ElementsAreArray(onScreenInWorld()));
    EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(BridgingWindowTest, EachFailingCallIsLoggedAndGivesNothing) {
    const WindowID window = windowNumberOf(right);
    // The list call asks for the count before it asks for the windows, so it has two ways to fail.
    // A failing count is logged under the count's name, and only a failing list read is logged
    // under the list's own name.
    const struct {
        const char* call;
        std::function<bool()> answersNothing;
        const char* line;
    } cases[] = {
        {"screenRectForWindow", [&] { return !bridging.cgsGetScreenRectForWindow(window); },
         "[ERROR] cgsGetScreenRectForWindow failed with error 1004: cannotComplete"},
        {"windowLevel", [&] { return !bridging.cgsGetWindowLevel(window); },
         "[ERROR] cgsGetWindowLevel failed with error 1004: cannotComplete"},
        {"windowCount", [&] { return !bridging.cgsGetWindowCount(); },
         "[ERROR] cgsGetWindowCount failed with error 1004: cannotComplete"},
        {"onScreenWindowCount", [&] { return !bridging.cgsGetOnScreenWindowCount(); },
         "[ERROR] cgsGetOnScreenWindowCount failed with error 1004: cannotComplete"},
        {"onScreenWindowCount", [&] { return bridging.cgsGetOnScreenWindowList().empty(); },
         "[ERROR] cgsGetOnScreenWindowCount failed with error 1004: cannotComplete"},
        {"onScreenWindowList", [&] { return bridging.cgsGetOnScreenWindowList().empty(); },
         "[ERROR] cgsGetOnScreenWindowList failed with error 1004: cannotComplete"},
    };
    for (const auto& testCase : cases) {
        // The fault does not outlast its case: the last case reads the on-screen count again,
        // after that count was made to fail, and still expects the list's line alone.
        arm(testCase.call, sim::FaultKind::errorCode);
        EXPECT_TRUE(testCase.answersNothing()) << testCase.call;
        EXPECT_THAT(logged(), ElementsAre(testCase.line)) << testCase.call;
    }
    // No fault is armed here, so the refusal comes from the unknown window number itself, with
    // 1001 in place of the injected 1004.
    EXPECT_EQ(bridging.cgsGetWindowLevel(4242), std::nullopt);
    EXPECT_THAT(logged(), ElementsAre("[ERROR] cgsGetWindowLevel failed with error 1001: illegalArgument"))
        << "a window that does not exist";
}

TEST_F(BridgingWindowTest, AnOnScreenListShorterThanItsCountKeepsOnlyWhatWasReported) {
    // The window goes away around the count call, so the count still includes it while the list
    // that follows does not.
    arm("onScreenWindowCount", sim::FaultKind::vanishWindow, windowNumberOf(right));
    // Taken before the bridging call, while the window is still open; the same helper gives one
    // window fewer afterwards.
    const auto countBefore = onScreenInWorld().size();
    const auto listed = bridging.cgsGetOnScreenWindowList();
    EXPECT_THAT(listed, ElementsAreArray(onScreenInWorld()));
    EXPECT_EQ(listed.size(), countBefore - 1) << "no zero entry where the closed window was counted";
}

TEST_F(BridgingWindowTest, TheUnresponsiveTest) {
    EXPECT_FALSE(bridging.getProcessForPID(app));
    // The process has to be found before it can be asked about, so a living app costs two calls.
    EXPECT_THAT(calls(), ElementsAre("processForPID", "isAppUnresponsive"));
    world.setUnresponsive(app, true);
    EXPECT_TRUE(bridging.getProcessForPID(app));

    world.quit(app);
    EXPECT_FALSE(bridging.getProcessForPID(app));
    // The first two entries belong to the unresponsive app above. After the quit the lookup finds
    // no process, so the question itself is not asked and only one more call appears.
    EXPECT_THAT(calls(), ElementsAre("processForPID", "isAppUnresponsive", "processForPID"));
    EXPECT_THAT(logged(), IsEmpty()) << "a process that has gone is no failure";

    // The call succeeds but hands back the status -50, which is logged without a name, unlike
    // "1004: cannotComplete".
    script("processForPID", {sim::Reply::success(-50)});
    EXPECT_FALSE(bridging.getProcessForPID(app));
    EXPECT_THAT(logged(), ElementsAre("[ERROR] getProcessForPID failed with error -50")) << "the plain number";
}

TEST_F(BridgingWindowTest, ConnectionProperties) {
    bridging.cgsSetConnectionProperty(true, "SetsCursorInBackground");
    // Reads the property back through a separate request, so the setter is judged by its effect
    // and not only by its silence.
    EXPECT_EQ(vell.call("windowServer.connectionProperty", {{"key", "SetsCursorInBackground"}}).result, true);
    EXPECT_THAT(logged(), IsEmpty());

    arm("setConnectionProperty", sim::FaultKind::errorCode);
    bridging.cgsSetConnectionProperty(false, "SetsCursorInBackground");
    EXPECT_THAT(logged(), ElementsAre("[ERROR] cgsSetConnectionProperty failed with error 1004: cannotComplete"));
}

TEST(BridgingWindowIDArrayTest, AnEmptyListHasNoArrayForm) {
    EXPECT_EQ(Bridging::makeWindowIDArray({}), std::nullopt);
    // The repeated 7 shows that neither order nor duplicates are changed on the way into the array
    // form.
    const std::vector<WindowID> windows{7, 3, 7};
    EXPECT_EQ(Bridging::makeWindowIDArray(windows), windows);
}

}  // namespace
}  // namespace vell::test
