/*
 * Runs TriggerScriptRunner against real child processes while the clock is virtual, and checks the
 * outcome, the log lines and which processes are left. Two kinds of time therefore meet: runUntil
 * waits for something a real process does, and time.advance releases the runner's own sleeps. A
 * test that steps through a teardown first waits for the script's recorded pid, which shows that
 * the signals are already ignored, and only then moves the clock. Scripts that end by themselves
 * go through runToItsEnd, and the others are started with a time-out and driven step by step.
 */
#include "Vell/Automation/TriggerScriptRunner.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/Automation/Support/ScriptFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/prctl.h>

namespace vell::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Outcome = std::optional<ScriptOutcome>;

// A time-out that a script ending by itself never reaches, however slowly the machine runs it.
constexpr double kUnreachedTimeout = 1e6;

// Trigger scripts run as real children from scripts in a folder of the test's own, the clock in virtual time.
class TriggerScriptRunnerTest : public VirtualTimeFixture {
protected:
    TaskHandle<Outcome> start(const std::string& path, std::set<std::string> expected = {},
                              double timeout = kUnreachedTimeout) {
        return startTask(loop, runner.run(path, std::move(expected), timeout));
    }
    // Runs a script that ends by itself: the clock moves by the exit watcher's interval while the script runs.
    Outcome runToItsEnd(const std::string& path, std::set<std::string> expected = {}) {
        const TaskHandle<Outcome> run = start(path, std::move(expected));
        // Each round gives the loop a short wait for the run to finish and then moves the clock by
        // 100 ms, so the watcher can look again. The 4000 rounds add up to 400 s of virtual time,
        // far below kUnreachedTimeout, so a hanging script ends in the exception and not in a
        // time-out outcome.
        for (int step = 0; !runUntil(loop, [&] { return run.isFinished(); }, 5ms); ++step) {
            if (step == 4000) throw std::runtime_error("the script never ended");
            time.advance(100ms);
        }
        return run.result();
    }
    // Moves the clock through the teardown of a script past its time-out that ignores SIGTERM and SIGINT, until
    // SIGKILL has ended it.
    void advanceThroughTheTeardown(Duration timeout, pid_t pid) {
        // The steps follow the runner's escalation: SIGTERM at the time-out, SIGINT 500 ms later
        // and SIGKILL another 100 ms later. Moving the clock in one go would hide which signal
        // ended the child.
        time.advance(timeout);
        EXPECT_FALSE(childHasEnded(pid)) << "SIGTERM ignored";
        time.advance(500ms);
        EXPECT_FALSE(childHasEnded(pid)) << "SIGINT ignored";
        time.advance(100ms);
        EXPECT_TRUE(runUntil(loop, [&] { return childHasEnded(pid); })) << "SIGKILL";
    }
    // The script that ignores SIGTERM and SIGINT and records its identifier before it waits forever, after
    // `before`.
    fs::path stubborn(const std::string& name, const std::string& before = "") const {
        // Ignored signals stay ignored across exec, so the sleep that replaces the shell
        // withstands SIGTERM and SIGINT as well, under the pid the shell had. The trap comes
        // before the pid is recorded, so a test that has read the pid can't signal too early.
        return scripts.script(name, "trap '' TERM INT\n" + before + scripts.recordPid(name) + "\nexec sleep 1000");
    }

    const TriggerScriptRunner runner{builtTool("osascript")};
    ScriptFolder scripts;
    CategoryLogLines lines{"TriggerScriptRunner"};
};

TEST_F(TriggerScriptRunnerTest, TellsHowAScriptEndedWhatItWroteAndWhichExpectedOutputsAppeared) {
    // The file isn't executable, yet it runs: the extension, matched without regard to case, sends
    // it to the osascript tool. The tool built for the tests prints the path it was given, which
    // is the output expected below.
    const fs::path appleScript = scripts.script("x.APPLESCRIPT", "not run", false);
    // What remains of the chatty script's zero bytes once the capture is cut at its cap. The "END"
    // it writes after them is missing from the text but still counts as an expected output that
    // appeared.
    const std::string past(ScriptOutputAccumulator::kCaptureCap, '\0');
    const struct {
        fs::path script;
        std::set<std::string> expected;
        // Exit code, captured text and the expected outputs found. A script killed by a signal
        // gives 128 plus its number, so SIGSEGV, which is 11, gives 139. Standard error lands in
        // the same text as standard output, and a byte that is not UTF-8 becomes U+FFFD. Expected
        // outputs match in any case but are returned as the caller spelled them, and an empty one
        // is never found.
        ScriptOutcome outcome;
    } cases[] = {
        {scripts.script("two.sh", "echo 'Status: READY'; echo failed >&2; exit 2"), {"ready", "FAILED", "absent", ""},
         {2, "Status: READY\nfailed\n", {"FAILED", "ready"}}},
        {scripts.script("segv.sh", "ulimit -c 0; echo before; kill -SEGV $$"), {}, {139, "before\n", {}}},
        {scripts.script("max.sh", "printf 'no line break'; exit 255"), {"LINE"}, {255, "no line break", {"LINE"}}},
        {scripts.script("invalid.sh", "printf 'a\\377b'"), {}, {0, "a\xEF\xBF\xBD" "b", {}}},
        {scripts.script("chatty.sh", "head -c 1000100 /dev/zero; echo END"), {"end"},
         {0, past + std::string(ScriptOutputAccumulator::kTruncationMarker), {"end"}}},
        {appleScript, {}, {0, appleScript.string() + "\n", {}}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(runToItsEnd(testCase.script.string(), testCase.expected), testCase.outcome) << testCase.script;
    }
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

TEST_F(TriggerScriptRunnerTest, RunsTheTrimmedPathAndGivesNothingWhenNothingStarts) {
    const fs::path ok = scripts.script("ok.sh", "echo ok");
    EXPECT_EQ(runToItsEnd(" \n" + ok.string() + "\t\n"), (ScriptOutcome{0, "ok\n", {}}));
    // An empty path, a blank one and one without a file give no outcome and, as the check after
    // the loop shows, no log line either.
    for (const std::string& path : {std::string(), std::string(" \n\t"), (scripts.folder.path() / "missing.sh").string()}) {
        EXPECT_EQ(runToItsEnd(path), std::nullopt) << path;
    }
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());

    // A file that exists but may not be executed is a failed launch, and this one is logged.
    const fs::path plain = scripts.script("plain.sh", "echo ok", false);
    EXPECT_EQ(runToItsEnd(plain.string()), std::nullopt);
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("ERROR Failed to launch trigger script " + plain.string() + ": Permission denied"));
}

TEST_F(TriggerScriptRunnerTest, ABackgroundProcessHoldingThePipeDoesNotKeepTheRunWaiting) {
    // The background sleep inherits the script's standard output, so the pipe stays open for 1000
    // s after the script has gone. A run that waited for the end of the pipe would not return with
    // the script.
    const fs::path leaver = scripts.script(
        "leaver.sh", "sleep 1000 &\necho $! > '" + scripts.pidFile("background").string() + "'\necho left");
    EXPECT_EQ(runToItsEnd(leaver.string()), (ScriptOutcome{0, "left\n", {}}));
    const pid_t background = scripts.recordedPid(loop, "background");
    EXPECT_FALSE(processIsGone(background)) << "left running: no time-out, no signal";
    ::kill(background, SIGKILL);
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

TEST_F(TriggerScriptRunnerTest, AScriptPastItsTimeOutIsTerminatedInterruptedAndKilledWithItsGroup) {
    const fs::path script = stubborn("stubborn.sh", "echo waiting\n");
    const TaskHandle<Outcome> run = start(script.string(), {"WAIT"}, 10);
    const pid_t pid = scripts.recordedPid(loop, "stubborn.sh");
    advanceThroughTheTeardown(10s, pid);
    // After SIGKILL the runner still tests whether the group has gone, and one step of 25 ms
    // brings it to that test.
    time.advance(25ms);
    ASSERT_TRUE(runUntil(loop, [&] { return run.isFinished(); }));
    // A run that was torn down reports -1 as its exit code but keeps the text written before, and
    // expected outputs are still looked for in it.
    EXPECT_EQ(run.result(), (ScriptOutcome{-1, "waiting\n", {"WAIT"}}));
    EXPECT_TRUE(processIsGone(pid)) << "reaped";
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("ERROR Trigger script timed out after 10.0s: " + script.string(),
                            "ERROR Force-killed trigger script process group after timeout: " + script.string()));
}

TEST_F(TriggerScriptRunnerTest, AGroupThatOutlivesSigkillIsReportedAfterItsLastTest) {
    // Made the orphans' reaper, this process keeps the group's killed grandchild as a zombie of its own, which
    // the group test counts as alive, until the test reaps it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // The background sleep starts after the trap and inherits the ignored signals, so it too lasts
    // until SIGKILL.
    const fs::path script = stubborn(
        "family.sh", "sleep 1000 &\necho $! > '" + scripts.pidFile("grandchild").string() + "'\n");
    const TaskHandle<Outcome> run = start(script.string(), {}, 2.5);
    const pid_t pid = scripts.recordedPid(loop, "family.sh");
    const pid_t grandchild = scripts.recordedPid(loop, "grandchild");
    advanceThroughTheTeardown(2500ms, pid);
    // The two steps make 1.025 s of group tests, after which the runner stops waiting although the
    // zombie still counts as alive.
    time.advance(40 * 25ms);
    time.advance(25ms);
    ASSERT_TRUE(runUntil(loop, [&] { return run.isFinished(); }));
    EXPECT_EQ(run.result(), (ScriptOutcome{-1, "", {}}));
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("ERROR Trigger script timed out after 2.5s: " + script.string(),
                            "ERROR Trigger script process group still alive after force-kill and drain budget: " +
                                script.string()));
    // Succeeds only because this process adopted the grandchild, and removes the zombie before the
    // setting is taken back.
    EXPECT_EQ(::waitpid(grandchild, nullptr, 0), grandchild);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(TriggerScriptRunnerTest, ACancelledRunTearsTheGroupDownAtOnceAndEndsOnceTheChildIsReaped) {
    const fs::path script = stubborn("cancelled.sh");
    TaskHandle<Outcome> run = start(script.string(), {}, 10);
    const pid_t pid = scripts.recordedPid(loop, "cancelled.sh");
    run.cancel();
    time.runUntilIdle();
    EXPECT_FALSE(run.isFinished()) << "waits for the teardown";
    // The cancellation has already begun the teardown, so there is no time-out left to wait for.
    advanceThroughTheTeardown(0s, pid);
    time.advance(25ms);
    ASSERT_TRUE(runUntil(loop, [&] { return run.isFinished(); }));
    EXPECT_EQ(run.result(), (ScriptOutcome{-1, "", {}}));
    EXPECT_TRUE(processIsGone(pid));
    // The line about a time-out is absent, since the run was cancelled before its 10 s were over.
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("ERROR Force-killed trigger script process group after timeout: " + script.string()));
}

TEST_F(TriggerScriptRunnerTest, TheExitWatcherAnswersWhetherTheTimeOutCameFirst) {
    Pipe pipe = Pipe::make();
    const auto quick = HookRunner::HookProcess::launch("/bin/sh", {"-c", "exit 0"}, {}, pipe);
    const TaskHandle<bool> exited = startTask(loop, TriggerScriptRunner::waitForExitOrTimeout(quick, kUnreachedTimeout));
    // The child has to have ended in real time first; then a single 100 ms step of the clock is
    // enough for the watcher to notice it.
    EXPECT_TRUE(runUntil(loop, [&] { return childHasEnded(quick->processIdentifier()); }));
    time.advance(100ms);
    ASSERT_TRUE(runUntil(loop, [&] { return exited.isFinished(); }));
    EXPECT_FALSE(exited.result());

    const auto endless = HookRunner::HookProcess::launch("/bin/sh", {"-c", "exec sleep 1000"}, {}, pipe);
    const TaskHandle<bool> timedOut = startTask(loop, TriggerScriptRunner::waitForExitOrTimeout(endless, 1));
    time.advance(1s);
    ASSERT_TRUE(runUntil(loop, [&] { return timedOut.isFinished(); }));
    // True means the time-out came first and false that the process exited. The watcher only
    // reports: the process is still running here, so the test kills it and polls its status to
    // reap it.
    EXPECT_TRUE(timedOut.result());
    ::kill(endless->processIdentifier(), SIGKILL);
    EXPECT_TRUE(runUntil(loop, [&] { return endless->pollCompletedStatus().has_value(); }));
}

}  // namespace
}  // namespace vell::test
