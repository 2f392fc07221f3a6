/*
 * Runs hooks through the runner and judges them by the lines they log, since a run returns no
 * value. A hook that ends by itself is driven to its finish and its lines are collected. An
 * endless one is started as a task, its script records its process id, and only then is the
 * virtual clock moved to its time-out and past the grace that follows. Looking at the log lines
 * also uses them up, so each check sees what was logged since the last one.
 */
#include "Vell/Automation/HookRunner.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/ScopedEnvironmentVariable.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/Automation/Support/ScriptFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>

namespace vell::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;
using Context = HookRunner::Context;

// Written in lower case here, but expected in upper case in the hook's environment.
const UUID kProfileID = *UUID::parse("0f8e5a3c-1b2d-4c6e-8a9b-7c5d3e1f2a4b");
const UUID kPreviousProfileID = *UUID::parse("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");

// The two empty fields are the previous profile's id and name, as when there was no profile
// before.
Context hookContext(HookPhase phase, HookScope scope) { return {phase, scope, kProfileID, "Work", std::nullopt, std::nullopt}; }

// Hooks run as real children from scripts in a folder of the test's own, the clock in virtual time: a hook that
// ends by itself is awaited in real time with the clock standing still, one that never does is raced by moving it.
class HookRunnerTest : public VirtualTimeFixture {
protected:
    // The last field enables the hook. With false the runner logs that it skips it.
    HookScript hook(const fs::path& path, double timeoutSeconds = 30) const { return {path.string(), timeoutSeconds, true}; }

    TaskHandle<void> start(std::optional<HookScript> script, Context context = hookContext(HookPhase::pre, HookScope::global)) {
        // The osascript used here comes from the build tree. It prints the path of the script it
        // is given, which lets a test see that it was called.
        return startTask(loop, HookRunner::run(std::move(script), std::move(context), builtTool("osascript")));
    }
    // Runs a hook that ends by itself and answers the lines it logged.
    std::vector<std::string> runToItsEnd(std::optional<HookScript> script,
                                         Context context = hookContext(HookPhase::pre, HookScope::global)) {
        finish(loop, HookRunner::run(std::move(script), std::move(context), builtTool("osascript")));
        return lines.sinceLastLook();
    }
    // The hook's child, recorded by a script that began with `scripts.recordPid(name)`, gone once its teardown
    // has killed it: one second of the clock after the SIGTERM it ignores.
    void expectKilledAfterTheGrace(pid_t pid) {
        // Checked before the clock moves: the teardown has begun, but the grace has not yet run
        // out.
        EXPECT_FALSE(childHasEnded(pid)) << "SIGTERM is ignored";
        time.advance(1s);
        // The kill takes effect in real time, so the loop has to run until then. Gone means reaped
        // too, where a zombie would only have ended.
        EXPECT_TRUE(runUntil(loop, [&] { return processIsGone(pid); })) << "killed and reaped";
    }

    ScriptFolder scripts;
    CategoryLogLines lines{"HookRunner"};
};

TEST_F(HookRunnerTest, LogsHowEachHookEndedUnderItsScopeAndPhase) {
    // Covers the trimming: the spaces around the first text and the blank line after the second
    // must not reach the log, and each stream gets a line of its own.
    const fs::path talker = scripts.script("talker.sh", "echo '  said this  '; printf 'and that\\n\\n' >&2");
    // Output of nothing but white space must add no line at all.
    const fs::path blank = scripts.script("blank.sh", "printf '  \\n\\t\\n'");
    // The text printed before the failure is not logged; only the status is.
    const fs::path three = scripts.script("three.sh", "echo before; exit 3");
    const fs::path killed = scripts.script("killed.sh", "kill -9 $$");
    const fs::path plain = scripts.script("plain.sh", "exit 0", false);
    // Neither the capitals of the extension nor the missing executable bit may matter, because
    // such a file is handed to osascript and not executed itself.
    const fs::path appleScript = scripts.script("x.APPLESCRIPT", "not a shell script", false);
    const fs::path missing = scripts.folder.path() / "missing.sh";
    // A missing file and one that is not executable have messages of their own. A disabled hook
    // still leaves a line, while no hook at all leaves none. A hook killed by signal 9 is logged
    // with status 9.
    const struct {
        std::optional<HookScript> hook;
        Context context;
        std::vector<std::string> lines;
    } cases[] = {
        {hook(talker), hookContext(HookPhase::pre, HookScope::global),
         {"DEBUG global pre-hook ok (exit=0): " + talker.string(), "DEBUG global pre-hook stdout: said this",
          "DEBUG global pre-hook stderr: and that"}},
        {hook(blank), hookContext(HookPhase::post, HookScope::profile),
         {"DEBUG profile post-hook ok (exit=0): " + blank.string()}},
        {hook(three), hookContext(HookPhase::pre, HookScope::profile),
         {"ERROR profile pre-hook failed (" + three.string() + "): hook exited with status 3"}},
        {hook(killed), hookContext(HookPhase::post, HookScope::global),
         {"ERROR global post-hook failed (" + killed.string() + "): hook exited with status 9"}},
        {hook(missing), hookContext(HookPhase::pre, HookScope::global),
         {"ERROR global pre-hook failed (" + missing.string() + "): hook file missing: " + missing.string()}},
        {hook(plain), hookContext(HookPhase::pre, HookScope::global),
         {"ERROR global pre-hook failed (" + plain.string() + "): hook file not executable (run chmod +x): " +
          plain.string()}},
        {hook(appleScript), hookContext(HookPhase::pre, HookScope::global),
         {"DEBUG global pre-hook ok (exit=0): " + appleScript.string(),
          "DEBUG global pre-hook stdout: " + appleScript.string()}},
        {HookScript{talker.string(), 30, false}, hookContext(HookPhase::post, HookScope::profile),
         {"DEBUG profile post-hook disabled, skipping: " + talker.string()}},
        {std::nullopt, hookContext(HookPhase::pre, HookScope::global), {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(runToItsEnd(testCase.hook, testCase.context), testCase.lines)
            << (testCase.hook ? testCase.hook->path : "no hook");
    }
}

TEST_F(HookRunnerTest, AProgramThatCannotStartIsARunFailure) {
    const fs::path appleScript = scripts.script("x.scpt", "", false);
    // The script itself exists, so the check for a missing hook file passes and the error comes
    // from launching the absent program. Its text is the system's own for that error.
    finish(loop, HookRunner::run(hook(appleScript), hookContext(HookPhase::pre, HookScope::global),
                                 scripts.folder.path() / "no-osascript"));
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("ERROR global pre-hook failed (" + appleScript.string() + "): hook failed to run for " +
                            appleScript.string() + ": No such file or directory"));
}

TEST_F(HookRunnerTest, PassesTheChangeInSixVariablesOfTheApplicationsEnvironment) {
    // The hook must see "Work" in place of this value, while the unrelated variable has to come
    // through unchanged.
    const ScopedEnvironmentVariable inherited("VELL_PROFILE_NAME", "inherited");
    const ScopedEnvironmentVariable unrelated("VELL_TEST_UNRELATED", "kept");
    const fs::path dump = scripts.script("dump.sh", "exec /usr/bin/env");
    const auto variables = [&](Context context) {
        const std::vector<std::string> logged = runToItsEnd(hook(dump), std::move(context));
        std::vector<std::string> found;
        // The output's lines stand on one line of the log, each line break written as "\n".
        for (const std::string& line : logged) {
            // The written break is two characters, a backslash and an n, hence the step of 2. For
            // the four characters a\nb the first entry ends at 1 and the next starts at 3. No
            // further break is found, so the end is cut to 4, and the start of 6 finishes the
            // loop.
            for (std::size_t start = 0, end; start < line.size(); start = end + 2) {
                end = std::min(line.find("\\n", start), line.size());
                const std::string entry = line.substr(start, end - start);
                // Searched for anywhere in the entry, because the first one still carries the
                // log's own prefix, which the substring below drops.
                const std::size_t name = entry.find("VELL_");
                // VELL_BUILD_DIR may be set for the test run itself and would upset the exact
                // lists below.
                if (name == std::string::npos || entry.find("VELL_BUILD_DIR=") != std::string::npos) continue;
                found.push_back(entry.substr(name));
            }
        }
        // The order of an environment is not fixed, so the names are compared sorted.
        std::sort(found.begin(), found.end());
        return found;
    };
    // Without a previous profile its two variables are present but empty, not left out.
    EXPECT_THAT(variables(hookContext(HookPhase::pre, HookScope::global)),
                ElementsAre("VELL_HOOK_PHASE=Pre", "VELL_HOOK_SCOPE=Global",
                            "VELL_PREVIOUS_PROFILE_ID=", "VELL_PREVIOUS_PROFILE_NAME=",
                            "VELL_PROFILE_ID=0F8E5A3C-1B2D-4C6E-8A9B-7C5D3E1F2A4B", "VELL_PROFILE_NAME=Work",
                            "VELL_TEST_UNRELATED=kept"));
    EXPECT_THAT(variables({HookPhase::post, HookScope::profile, kProfileID, "Home", kPreviousProfileID, "Work"}),
                ElementsAre("VELL_HOOK_PHASE=Post", "VELL_HOOK_SCOPE=Profile",
                            "VELL_PREVIOUS_PROFILE_ID=AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE",
                            "VELL_PREVIOUS_PROFILE_NAME=Work", "VELL_PROFILE_ID=0F8E5A3C-1B2D-4C6E-8A9B-7C5D3E1F2A4B",
                            "VELL_PROFILE_NAME=Home", "VELL_TEST_UNRELATED=kept"));
}

TEST_F(HookRunnerTest, TheChildReadsNothingAndHoldsNoDescriptorOfTheApplicationsBeyondTheStandardOnes) {
    // Opened without the close-on-exec flag, so it would pass into the hook unless the runner kept
    // it out.
    const OwnedFd inheritable(::open("/dev/null", O_RDONLY));
    // A lower number would be one of the standard three and prove nothing.
    ASSERT_GE(inheritable.get(), 3);
    const fs::path probe = fromBuildTree(VELL_DESCRIPTOR_PROBE);
    // The probe leaves out the descriptor of its own listing, so 0, 1 and 2 are all that the hook
    // was given.
    EXPECT_THAT(runToItsEnd(hook(probe)), ElementsAre("DEBUG global pre-hook ok (exit=0): " + probe.string(),
                                                      "DEBUG global pre-hook stdout: stdin /dev/null\\n0\\n1\\n2"));
}

TEST_F(HookRunnerTest, AHookPastItsBoundedTimeOutIsAbandonedAtOnceAndKilledAfterTheGrace) {
    // The time-out is held between 1 and 300 seconds: 0 and -5 become 1, 1000 becomes 300, and 2.5
    // stays as it is. The log writes the bounded value with one decimal.
    const struct {
        double timeoutSeconds;
        Duration bound;
        const char* written;
    } cases[] = {{0, 1s, "1.0"}, {-5, 1s, "1.0"}, {2.5, 2500ms, "2.5"}, {1000, 300s, "300.0"}};
    for (const auto& testCase : cases) {
        // Differs for each case, for example endless2.500000, so that no round picks up the
        // process id recorded by an earlier one.
        const std::string name = "endless" + std::to_string(testCase.timeoutSeconds);
        SCOPED_TRACE(name);
        // An ignored signal stays ignored across exec, so the sleep withstands SIGTERM as well,
        // under the process id the shell recorded.
        const fs::path endless = scripts.script(name + ".sh", "trap '' TERM\n" + scripts.recordPid(name) + "\nexec sleep 1000");
        const TaskHandle<void> run = start(hook(endless, testCase.timeoutSeconds),
                                           hookContext(HookPhase::post, HookScope::profile));
        // The id is recorded after the trap is set, so waiting for it makes sure that the hook
        // already ignores SIGTERM when the time-out comes.
        const pid_t pid = scripts.recordedPid(loop, name);
        EXPECT_EQ(::getsid(pid), pid) << "the head of a session of its own";
        // One millisecond short of the bound, 2499 ms for 2.5 seconds, to show that the run does
        // not give up early.
        time.advance(testCase.bound - 1ms);
        EXPECT_FALSE(run.isFinished());
        time.advance(1ms);
        EXPECT_TRUE(run.isFinished()) << "back at the time-out, before the teardown";
        EXPECT_THAT(lines.sinceLastLook(),
                    ElementsAre("ERROR hook exceeded its " + std::string(testCase.written) +
                                    "s budget; abandoning it and continuing: " + endless.string(),
                                "ERROR profile post-hook failed (" + endless.string() + "): hook timed out after " +
                                    testCase.written + "s"));
        expectKilledAfterTheGrace(pid);
    }
}

TEST_F(HookRunnerTest, CancellingTheAwaitingTaskEndsTheWaitAndTearsTheHookDown) {
    const fs::path endless = scripts.script("endless.sh", "trap '' TERM\n" + scripts.recordPid("endless") + "\nexec sleep 1000");
    TaskHandle<void> run = start(hook(endless));
    const pid_t pid = scripts.recordedPid(loop, "endless");
    // The run has a time-out of 30 seconds, so it is this call that ends it. That is logged as a
    // debug line and not as an error.
    run.cancel();
    time.runUntilIdle();
    EXPECT_TRUE(run.isFinished());
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG global pre-hook cancelled: " + endless.string()));
    // A cancelled hook gets the same teardown as one that timed out, although nobody awaits it any
    // more.
    expectKilledAfterTheGrace(pid);
}

TEST_F(HookRunnerTest, AHookEndingBeforeItsTimeOutLeavesTheClockWithNothingToDo) {
    const fs::path quick = scripts.script("quick.sh", "exit 0");
    // The returned lines are dropped on purpose; fetching them leaves the log empty for the check
    // below.
    runToItsEnd(hook(quick, 5));
    // Reaches the moment of the time-out. A timer left behind would now log that the hook exceeded
    // its budget.
    time.advance(5s);
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

}  // namespace
}  // namespace vell::test
