/*
 * Checks the timing of a restart in simulated time: the image cache is saved, with a limit on the
 * wait, the new instance is opened, and the process ends half a second later. A failed opening
 * must leave the process running and allow another restart.
 */
#include "Vell/App/Relaunch.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

#include <optional>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// The restart as the application core carries it out; the process's end is recorded instead of happening.
class RelaunchTest : public test::AppStateTest {
protected:
    // The exit function stores its status in the fixture, so an empty exitStatus means that the
    // process would still be running.
    TaskHandle<void> relaunchWith(const std::string& executable) {
        auto handle = startTask(loop, relaunchApplication(appState, platform.workspace(), executable,
                                                          [this](int status) { exitStatus = status; }));
        settle();
        return handle;
    }
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }

    std::optional<int> exitStatus;
};

TEST_F(RelaunchTest, TheProcessEndsHalfASecondAfterTheCacheWasSavedAndTheNewInstanceOpened) {
    // The exit comes 500 ms after the save ends or is given up: 1 s makes 1500 ms, and 1 h is cut
    // to 2 s, which makes 2500 ms.
    const struct {
        const char* what;
        Duration save;
        Duration exitAfter;
    } cases[] = {
        {"a quick save", 0ms, 500ms},
        {"a save of a second", 1s, 1500ms},
        {"a save that never ends is given up after two seconds", 1h, 2500ms},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        exitStatus.reset();
        imageCache->saveDuration = testCase.save;
        const TaskHandle<void> relaunch = relaunchWith("/bin/true");
        // Stops one millisecond short and then takes the last one, which pins the exit to the
        // exact time.
        advance(testCase.exitAfter - 1ms);
        EXPECT_EQ(exitStatus, std::nullopt);
        advance(1ms);
        EXPECT_EQ(exitStatus, 0);
    }
}

TEST_F(RelaunchTest, AnInstanceThatCannotBeOpenedIsLoggedAndALaterRestartTriesAgain) {
    int requests = 0;
    const Subscription counted = appState->relaunchRequests().sink([&](RelaunchRequest) { ++requests; });
    // This only sends a request, which the test counts; the restart itself is started by hand
    // below.
    appState->relaunch();
    appState->relaunch();
    EXPECT_EQ(requests, 1) << "a restart under way is not started again";
    EXPECT_TRUE(appState->isRestarting.get());

    const TaskHandle<void> relaunch = relaunchWith(logFolder.path() / "missing-executable");
    // Longer than the half second before an exit, so a process that was going to end would have
    // done so.
    advance(1s);
    EXPECT_EQ(exitStatus, std::nullopt);
    EXPECT_FALSE(appState->isRestarting.get());
    const auto logged = lines.sinceLastLook();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_THAT(logged[0], testing::StartsWith("ERROR Failed to relaunch app: "));

    // The failure cleared isRestarting, so this call sends a second request instead of being
    // ignored.
    appState->relaunch();
    EXPECT_EQ(requests, 2);
}

}  // namespace
}  // namespace vell
