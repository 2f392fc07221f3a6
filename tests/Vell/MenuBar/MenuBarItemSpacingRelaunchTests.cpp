/*
 * Drives the spacing manager one operation at a time: running a command line tool, asking an
 * application to quit, opening it again, and following a relaunch strategy that joins the last two
 * or leaves the application alone. The tools are real shell scripts run in real time, while
 * applications live in a simulated Mac whose clock the tests move by hand. Each test then compares
 * the simulated processes and items, the thrown error and the manager's log lines. Looking at the
 * log uses up the lines, so every expectation covers only what was logged since the look before
 * it.
 */
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/MenuBar/Spacing/SpacingRelaunchStrategy.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Host/Host.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

namespace vell {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using namespace std::chrono_literals;

// The spacing manager on an in-process simulated Mac, in virtual time, with its log lines and a folder for the
// tools it runs.
class SpacingRelaunchTest : public sim::test::SimulatedMacTest {
protected:
    // A shell script as a tool.
    fs::path toolScript(const std::string& name, const std::string& body) const {
        const fs::path path = tools.path() / name;
        // The stream is a temporary, so the script is written out and closed before it is made
        // executable and run. A file of the same name is overwritten, which lets a loop reuse one
        // name for several bodies.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Runs the tool to its end, in real time: the child runs on the worker pool.
    void runTool(const fs::path& tool, std::vector<std::string> arguments) {
        // The label "defaults" is what errors and log lines call the tool, whichever file is
        // really run.
        test::finish(loop, manager.runCommand("defaults", tool, std::move(arguments)));
    }

    // The lookup is dereferenced unchecked, so the pid must belong to a process that is still
    // running. The result is a value of its own and can be kept after that process quits.
    RunningApplication applicationOf(sim::Pid pid) { return *workspace.runningApplication(pid); }

    // An application with one item at a stored position.
    sim::Pid launchWithItem(const std::string& bundleIdentifier) {
        const sim::Pid pid = launch(bundleIdentifier);
        addItem(pid, "Item", 300);
        return pid;
    }

    // Gives a pid instead of the process pointer, so a test can keep it across a relaunch and
    // compare old with new. It is empty when no process has the identifier.
    std::optional<sim::Pid> runningPid(const std::string& bundleIdentifier) const {
        const sim::Process* process = world.processWithBundleIdentifier(bundleIdentifier);
        return process ? std::optional(process->pid) : std::nullopt;
    }

    // The items the process owns, as the bar has them.
    std::vector<sim::StatusItemID> itemsOf(sim::Pid pid) const {
        std::vector<sim::StatusItemID> items;
        for (const sim::StatusItem& item : world.statusItems()) {
            // A process without items gives an empty list, so callers check the size or add an
            // item before they take the front.
            if (item.owner == pid) items.push_back(item.id);
        }
        return items;
    }

    // The order of these members matters: the reader is built from the connection and the
    // defaults, and the manager from the system defaults, the workspace and the reader.
    // Destruction runs the other way, so the manager goes before what it was built from.
    test::FreshStandardDefaults standardDefaults;
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    Workspace& workspace = platform.workspace();
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = test::itemReaderOver(platform, itemService, standardDefaults.defaults());
    MenuBarItemSpacingManager manager{test::spacingManagerDependencies(systemDefaults, workspace, reader)};
    test::CategoryLogLines lines{"MenuBarItemSpacingManager"};
    test::TemporaryFolder tools{"spacing-tools"};
};

TEST_F(SpacingRelaunchTest, ARunToolGetsItsArgumentsAsTheyAreAndSucceedsSilently) {
    const fs::path record = tools.path() / "arguments";
    // Quoting "$@" keeps each argument whole, and the brackets show where each one begins and
    // ends.
    const fs::path tool = toolScript("recorder", "for word in \"$@\"; do echo \"[$word]\"; done > '" + record.string() + "'");

    // Passed through a shell, these would change: "two words" would become two lines, $HOME a path
    // and * a list of file names.
    runTool(tool, {"-currentHost", "two words", "$HOME", "*"});

    std::ifstream recorded(record);
    const std::string text{std::istreambuf_iterator<char>(recorded), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "[-currentHost]\n[two words]\n[$HOME]\n[*]\n");
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

TEST_F(SpacingRelaunchTest, AToolThatCannotStartFailsWithoutALogLine) {
    // Caught by hand instead of with EXPECT_THROW, because the fields of the error are checked as
    // well.
    try {
        runTool(tools.path() / "missing", {"write"});
        ADD_FAILURE() << "no error";
    } catch (const MenuBarItemSpacingError& error) {
        // This alternative means that the child never started, as opposed to NonZeroExitStatus,
        // where it ran and failed.
        EXPECT_TRUE(std::holds_alternative<MenuBarItemSpacingError::ProcessRun>(error.kind));
        EXPECT_EQ(error.command, "defaults");
        EXPECT_THAT(error.arguments, ElementsAre("write"));
    }
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

TEST_F(SpacingRelaunchTest, AToolThatFailsLogsItsTrimmedStandardErrorAndItsStatus) {
    struct Case {
        const char* body;
        // The exit code, or the signal's number when a signal ended the child.
        int status;
        std::string line;
    };
    // The first case writes only white space, which trims to nothing and leaves the line ending
    // after the colon. The second shows that inner text survives the trimming and that standard
    // output stays out of the line. In the third the shell kills itself with SIGTERM, which is
    // reported as status 15.
    const std::vector<Case> cases = {
        {"printf '  \\n\\t ' >&2; exit 1", 1, "ERROR defaults -int 12 exited with status 1: "},
        {"printf '\\n  no such domain \\n' >&2; echo ignored; exit 4", 4,
         "ERROR defaults -int 12 exited with status 4: no such domain"},
        {"kill -TERM $$", SIGTERM, "ERROR defaults -int 12 exited with status 15: "},
    };
    for (const Case& each : cases) {
        try {
            runTool(toolScript("failing", each.body), {"-int", "12"});
            ADD_FAILURE() << each.body;
        } catch (const MenuBarItemSpacingError& error) {
            EXPECT_EQ(error.kind, MenuBarItemSpacingError::Kind(MenuBarItemSpacingError::NonZeroExitStatus{each.status}))
                << each.body;
            EXPECT_THAT(error.arguments, ElementsAre("-int", "12"));
        }
        // Taking the lines in each round keeps one case's line from counting for the next.
        EXPECT_THAT(lines.sinceLastLook(), ElementsAre(each.line)) << each.body;
    }
}

TEST_F(SpacingRelaunchTest, ATalkativeToolIsReadToItsEndAndItsErrorTextCut) {
    // 200000 bytes are more than a pipe buffers, so a runner that waited for the exit before
    // reading would hang: the tool could not finish writing. The zero bytes are turned into the
    // letter e to make the text easy to compare.
    const fs::path tool = toolScript("talkative", "head -c 200000 /dev/zero | tr '\\0' e >&2; exit 3");
    EXPECT_THROW(runTool(tool, {}), MenuBarItemSpacingError);
    const auto logged = lines.sinceLastLook();
    ASSERT_THAT(logged, SizeIs(1));
    // The two spaces after "defaults" are right: the argument list between them is empty.
    EXPECT_EQ(logged[0], "ERROR defaults  exited with status 3: " +
                             std::string(MenuBarItemSpacingManager::kToolErrorOutputLimit, 'e'));
}

TEST_F(SpacingRelaunchTest, AnApplicationThatQuitsInTimeTerminatesAndOneAlreadyGoneIsNotAsked) {
    const sim::Pid pid = launch("com.example.Quitter");
    // Taken while the process runs, because the second half needs the value after the pid can no
    // longer be looked up.
    const RunningApplication application = applicationOf(pid);
    run(manager.terminateApplication(application));
    EXPECT_FALSE(world.process(pid));
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG Signaling application \"Quitter\" to quit",
                                                   "DEBUG Application \"Quitter\" terminated successfully"));

    // The same value now describes a process that is gone. The call returns normally, and the
    // missing "Signaling" line shows that no quit was requested.
    run(manager.terminateApplication(application));
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG Application \"Quitter\" is already terminated"));
}

TEST_F(SpacingRelaunchTest, AnApplicationThatDeclinesIsLeftRunningAfterTheGracePeriod) {
    const sim::Pid pid = launch("com.example.Stubborn");
    // An unresponsive process does not act on the request to quit, so the wait runs to its limit.
    world.setUnresponsive(pid, true);
    auto handle = startTask(loop, manager.terminateApplication(applicationOf(pid)));
    // 4900 ms and 100 ms add up to the grace period of 5 seconds: the wait must still be open just
    // before the limit and over exactly at it.
    time.advance(4900ms);
    EXPECT_FALSE(handle.isFinished());
    time.advance(100ms);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_THROW(handle.result(), AppNotTerminatedError);
    EXPECT_TRUE(world.process(pid)) << "never forced";
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("DEBUG Signaling application \"Stubborn\" to quit",
                            "NOTICE Application \"Stubborn\" did not quit within 5 seconds; leaving it running with "
                            "the previous spacing"));
}

TEST_F(SpacingRelaunchTest, AnApplicationThatQuitsLateInTheGracePeriodStillCounts) {
    const sim::Pid pid = launch("com.example.Slow");
    world.setUnresponsive(pid, true);
    auto handle = startTask(loop, manager.terminateApplication(applicationOf(pid)));
    time.advance(4900ms);
    // The process ends at 4.9 seconds and the clock stops at 4.95, short of the limit. A finished
    // task therefore means that the exit was noticed, not that the time ran out.
    world.quit(pid);
    time.advance(50ms);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_NO_THROW(handle.result());
}

TEST_F(SpacingRelaunchTest, ACancelledWaitEndsWithTheCancellation) {
    const sim::Pid pid = launch("com.example.Stubborn");
    world.setUnresponsive(pid, true);
    auto handle = startTask(loop, manager.terminateApplication(applicationOf(pid)));
    time.advance(200ms);
    handle.cancel();
    time.runUntilIdle();
    ASSERT_TRUE(handle.isFinished());
    // The caller sees the cancellation itself and not AppNotTerminatedError, so a cancelled wait
    // is not taken for an application that declined.
    EXPECT_THROW(handle.result(), CancellationError);
}

TEST_F(SpacingRelaunchTest, LaunchingOpensTheQuitBundleQuietlyWithItsItemsAtTheirStoredPlaces) {
    const sim::Pid pid = launchWithItem("com.example.Weather");
    // The path and the stored position are read before the quit, while the process and its item
    // can still be looked up.
    const std::string bundlePath = *applicationOf(pid).bundlePath;
    const std::optional<double> position = storedPosition(itemsOf(pid).front());
    world.quit(pid);

    run(manager.launchApplication(bundlePath, "com.example.Weather"));

    const std::optional<sim::Pid> relaunched = runningPid("com.example.Weather");
    ASSERT_TRUE(relaunched);
    EXPECT_NE(*relaunched, pid);
    const auto items = itemsOf(*relaunched);
    // The test adds no item after the quit, so the one found here came with the relaunch.
    ASSERT_THAT(items, SizeIs(1));
    EXPECT_EQ(storedPosition(items.front()), position);
    EXPECT_EQ(world.lastOpenSwitches(), sim::OpenSwitches({false, false, false, false}));
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG Launched com.example.Weather via "
                                                   "NSWorkspace.openApplication(at: " + bundlePath + ")"));
}

TEST_F(SpacingRelaunchTest, LaunchingSkipsARunningBundleIdentifierAndFailsWhereNothingIsInstalled) {
    const sim::Pid pid = launch("com.example.Weather");
    // The path differs from that of the running application on purpose: a match of the bundle
    // identifier alone is enough to skip the launch.
    run(manager.launchApplication("/Applications/Elsewhere.app", "com.example.Weather"));
    EXPECT_EQ(runningPid("com.example.Weather"), pid);
    // Still empty, so nothing was opened.
    EXPECT_FALSE(world.lastOpenSwitches());
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG Application \"Weather\" (com.example.Weather) is already "
                                                   "open, so skipping launch"));

    // A failed launch is reported by the exception alone, without a log line.
    EXPECT_THROW(run(manager.launchApplication("/Applications/Nothing.app", "com.example.Nothing")),
                 ApplicationLaunchError);
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

TEST_F(SpacingRelaunchTest, RelaunchingFollowsTheStrategy) {
    const sim::Pid pid = launchWithItem("com.example.Weather");
    const RunningApplication weather = applicationOf(pid);
    run(manager.relaunch(weather, "com.example.Weather",
                         {SpacingRelaunchStrategy::TerminateAndLaunch{*weather.bundlePath}}));
    const std::optional<sim::Pid> relaunched = runningPid("com.example.Weather");
    ASSERT_TRUE(relaunched);
    EXPECT_NE(*relaunched, pid);
    EXPECT_THAT(itemsOf(*relaunched), SizeIs(1));
    // Drops the lines of the first relaunch, so that the next comparison sees only the skip.
    lines.sinceLastLook();

    run(manager.relaunch(applicationOf(*relaunched), "com.example.Weather",
                         {SpacingRelaunchStrategy::LeaveRunning{SpacingRelaunchSkipReason::noRelaunchableBundle}}));
    EXPECT_EQ(runningPid("com.example.Weather"), relaunched);
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("DEBUG Skipping com.example.Weather in the relaunch wave: noRelaunchableBundle"));

    // When the quit is declined, its error leaves relaunch before anything is launched, and the
    // old process keeps its pid.
    world.setUnresponsive(*relaunched, true);
    auto handle = startTask(loop, manager.relaunch(applicationOf(*relaunched), "com.example.Weather",
                                                   {SpacingRelaunchStrategy::TerminateAndLaunch{*weather.bundlePath}}));
    time.advance(5s);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_THROW(handle.result(), AppNotTerminatedError);
    EXPECT_EQ(runningPid("com.example.Weather"), relaunched);
}

TEST_F(SpacingRelaunchTest, TheLaunchAgentOfAnExecutableIsFoundInTheMacsFolder) {
    // The two agents name their executable in different ways, one as the first program argument
    // and one as the program. The "-x" after the first argument plays no part in the match.
    world.addLaunchAgent({.label = "com.example.weather.agent",
                          .programArguments = {"/Applications/Weather.app/Contents/MacOS/Weather", "-x"}});
    world.addLaunchAgent({.label = "com.example.other", .program = "/usr/libexec/other"});
    const sim::Pid pid = launch("com.example.Weather");
    // The folders to search are part of the dependencies given at construction, so this test
    // builds a manager of its own.
    MenuBarItemSpacingManager::Dependencies dependencies = test::spacingManagerDependencies(systemDefaults, workspace, reader);
    dependencies.launchAgentDirectories = {platform.host().launchAgentDirectory()};
    const MenuBarItemSpacingManager reading{dependencies};

    EXPECT_EQ(reading.launchdLabel(*applicationOf(pid).executablePath), "com.example.weather.agent");
    // The path is normalised before the comparison: "/usr/libexec/../libexec/other" becomes
    // "/usr/libexec/other".
    EXPECT_EQ(reading.launchdLabel("/usr/libexec/../libexec/other"), "com.example.other");
    EXPECT_EQ(reading.launchdLabel("/usr/libexec/unknown"), std::nullopt);
}

TEST(SpacingRelaunchStrategyTest, StrategiesAreEqualByCaseAndPayload) {
    using Strategy = SpacingRelaunchStrategy;
    EXPECT_EQ(Strategy{Strategy::LaunchdKickstart{"a"}}, Strategy{Strategy::LaunchdKickstart{"a"}});
    EXPECT_NE(Strategy{Strategy::LaunchdKickstart{"a"}}, Strategy{Strategy::LaunchdKickstart{"b"}});
    // Both hold the text "/a", so only the case tells them apart.
    EXPECT_NE(Strategy{Strategy::LaunchdKickstart{"/a"}}, Strategy{Strategy::TerminateAndLaunch{"/a"}});
    EXPECT_NE(Strategy{Strategy::LeaveRunning{SpacingRelaunchSkipReason::systemOwnedExecutable}},
              Strategy{Strategy::LeaveRunning{SpacingRelaunchSkipReason::noRelaunchableBundle}});
    // These texts appear in the log lines about applications left running, so renaming an
    // enumerator's text changes the log.
    EXPECT_EQ(rawValue(SpacingRelaunchSkipReason::systemOwnedExecutable), "systemOwnedExecutable");
    EXPECT_EQ(rawValue(SpacingRelaunchSkipReason::noRelaunchableBundle), "noRelaunchableBundle");
}

}  // namespace
}  // namespace vell
