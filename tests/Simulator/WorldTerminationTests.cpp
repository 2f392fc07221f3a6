/*
 * Drives the service the way connected applications do, with named calls on sessions, and checks
 * the effect on the world's processes and windows. Each session says hello with a process
 * identifier, and what the service pushes to it is collected under that identifier. The
 * termination tests tell a request, which the application may leave unanswered, from a forced end,
 * which for a connected process needs a matching peer. The window tests cover ownership, stacking
 * by level and which window a click reaches.
 */
#include "Simulator/Service/WorldService.h"
#include "tests/Simulator/WorldFixture.h"

#include <gmock/gmock.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace vell::sim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Applications ending others, through the service: ones the world models, and connected ones that are processes
// of their own.
class WorldTerminationTest : public WorldTest {
protected:
    // The body runs after the member initialisers, so the asker is already connected when the
    // display is attached.
    WorldTerminationTest() { world.attachDisplay(plainDisplay()); }

    // A connection that introduces itself as the process; its pushes are kept.
    SessionId connect(Pid pid, std::optional<Pid> peer = std::nullopt) {
        // Only the push's name is kept, in order of arrival, so tests can compare plain lists.
        // `peer` is the process at the other end of the connection, given apart from the
        // identifier that the hello claims; left out, the claim stands alone.
        const SessionId session =
            service.openSession([this, pid](nlohmann::json push) { pushes[pid].push_back(push.at("push")); }, peer);
        const Reply hello = service.handle(
            session, "session.hello", {{"process", {{"pid", pid}, {"bundleIdentifier", "com.dravik.Vell"}, {"name", "Vell"}}}});
        EXPECT_TRUE(hello.ok()) << hello.message;
        return session;
    }
    Reply call(std::string_view method, Pid pid) { return service.handle(asker, method, {{"pid", pid}}); }
    // An application that has ended is no longer found in the world, so a null lookup means it is
    // not running.
    bool isRunning(Pid pid) const { return world.process(pid) != nullptr; }

    WorldService service{world};
    std::map<Pid, std::vector<std::string>> pushes;
    // Connecting uses both `service` and `pushes`, so this member has to be declared after them.
    SessionId asker = connect(90001);
};

TEST_F(WorldTerminationTest, ARequestQuitsAModelledApplicationUnlessItStoppedAnswering) {
    const Pid answering = launch("com.example.answering");
    const Pid stuck = launch("com.example.stuck");
    world.setUnresponsive(stuck, true);
    // A true result says the request was delivered to an application, not that the application
    // ended: both calls return true, yet only the first process goes away.
    EXPECT_EQ(call("workspace.requestTermination", answering).result, true);
    EXPECT_EQ(call("workspace.requestTermination", stuck).result, true) << "taken, never acted on";
    EXPECT_FALSE(isRunning(answering));
    EXPECT_TRUE(isRunning(stuck));

    EXPECT_EQ(call("workspace.requestTermination", 4242).result, false) << "no such application";
    EXPECT_EQ(call("workspace.requestTermination", world.windowServerPid()).result, false);
    EXPECT_TRUE(isRunning(world.windowServerPid()));

    call("workspace.forceTerminate", stuck);
    EXPECT_FALSE(isRunning(stuck));
}

TEST_F(WorldTerminationTest, AConnectedApplicationHearsTheRequestAndThePersonsQuitAsItsQuitRequest) {
    const Pid other = 90002;
    connect(other);
    EXPECT_EQ(call("workspace.requestTermination", other).result, true);
    // The person's quit takes another route into the service but reaches the application as the
    // same push, hence two equal entries, one for each call.
    EXPECT_EQ(service.handle(asker, "control.quit", {{"pid", other}}).ok(), true);
    EXPECT_THAT(pushes[other], ElementsAre("quitRequest", "quitRequest"));
    EXPECT_TRUE(isRunning(other)) << "it quits by itself, when it has answered";
}

TEST_F(WorldTerminationTest, ForceEndsOnlyAConnectionWhosePeerTheKernelNamesAsThatProcess) {
    // Forcing sends a real signal, so the test needs a real process that it can lose. The child
    // only waits, and would leave through `_exit`, which skips the exit handlers and buffered
    // output it inherited from the test program.
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    const Pid claimed = 90003;
    connect(claimed);
    call("workspace.forceTerminate", claimed);
    EXPECT_TRUE(isRunning(claimed)) << "a claimed identifier is no peer";

    // Here the peer and the claimed identifier are the same process, which is what lets the forced
    // end through.
    connect(child, child);
    call("workspace.forceTerminate", child);
    int status = 0;
    // Blocks until the child has ended and collects it, so the status read next is final and no
    // zombie process is left behind.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // A forced end gives no notice: no quit request was pushed before the kill.
    EXPECT_THAT(pushes[child], IsEmpty());
}

TEST_F(WorldTerminationTest, AnApplicationOrdersItsOwnWindowsInAndOutButNoOneElses) {
    const Reply opened = service.handle(asker, "windowServer.orderInWindow",
                                        {{"title", "SettingsWindow"},
                                         {"bounds", {100, 80, 400, 300}},
                                         {"level", windowLevels::normal},
                                         {"ignoresMouseEvents", false}});
    ASSERT_TRUE(opened.ok()) << opened.message;
    const auto number = opened.result.get<WindowNumber>();
    const Window* window = world.windows().find(number);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title, "SettingsWindow");
    EXPECT_EQ(window->owner, 90001);
    EXPECT_EQ(window->level, windowLevels::normal);
    // The window covers x from 100 to 500 and y from 80 to 380, so the point (150, 100) is inside
    // it.
    EXPECT_EQ(world.windows().windowAt({150, 100}), window);

    const SessionId stranger = connect(90004);
    EXPECT_FALSE(service.handle(stranger, "windowServer.orderOutWindow", {{"window", number}}).ok());
    // The same call from the owner succeeds, which also shows that the stranger's attempt left the
    // window in place.
    EXPECT_TRUE(service.handle(asker, "windowServer.orderOutWindow", {{"window", number}}).ok());
    EXPECT_EQ(world.windows().find(number), nullptr);
}

TEST_F(WorldTerminationTest, AWindowOrderedInAtALevelStandsInFrontOfLowerOnesAndMayLetClicksThrough) {
    // Every window gets the same bounds, so only the level and the mouse flag can decide which one
    // is in front and which one is hit.
    const auto orderIn = [&](WindowLevel level, bool ignoresMouseEvents) {
        return service.handle(asker, "windowServer.orderInWindow",
                              {{"title", "Window"},
                               {"bounds", {100, 80, 400, 300}},
                               {"level", level},
                               {"ignoresMouseEvents", ignoresMouseEvents}});
    };
    const Reply normal = orderIn(windowLevels::normal, false);
    const Reply anchor = orderIn(windowLevels::status, true);
    ASSERT_TRUE(normal.ok() && anchor.ok());
    const Window* anchorWindow = world.windows().find(anchor.result.get<WindowNumber>());
    ASSERT_NE(anchorWindow, nullptr);
    EXPECT_EQ(anchorWindow->level, windowLevels::status);
    // The stacking order counts the window that ignores the mouse, while the hit test below skips
    // it: the two answers differ on purpose.
    EXPECT_EQ(world.windows().frontToBack().front(), anchorWindow->number);
    EXPECT_EQ(world.windows().windowAt({150, 100})->number, normal.result.get<WindowNumber>())
        << "a window that ignores the mouse is passed over";

    const Reply tooltip = orderIn(windowLevels::popUpMenu, false);
    ASSERT_TRUE(tooltip.ok());
    // The third window stands above the status level and takes the mouse, so the same point now
    // hits it and no longer the normal window.
    EXPECT_EQ(world.windows().windowAt({150, 100})->number, tooltip.result.get<WindowNumber>());

    EXPECT_FALSE(service.handle(asker, "windowServer.orderInWindow", {{"title", "W"}, {"bounds", {0, 0, 1, 1}}}).ok())
        << "no level";
}

}  // namespace
}  // namespace vell::sim::test
