/*
 * Tests the two larger operations of the spacing manager: the wave that restarts the owners of
 * menu bar items, and the applying of an offset, which writes two preference values through a
 * tool. For a wave, simulated applications put items in the bar, the reader turns them into a
 * list, and the manager reduces that list to owning processes, restarts those it may, lets things
 * settle and verifies who came back. The result and the log lines are then compared with the
 * processes that run. Waves pass in virtual time, but applying an offset starts a real child
 * process and is waited for in real time.
 */
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"

#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using namespace std::chrono_literals;

// The relaunch wave over the items of an in-process simulated Mac, in virtual time. The system log writes a
// warning as an ERROR.
class SpacingWaveTest : public sim::test::SimulatedMacTest {
protected:
    // An application of its own bundle with one item.
    sim::Pid launchWithItem(const std::string& bundleIdentifier, const std::string& bundlePath = {}) {
        // The name is what follows the last dot, so "com.example.Clock" gives "Clock". Without a
        // dot, rfind returns npos, adding one wraps to 0, and the whole identifier is the name.
        const std::string name = bundleIdentifier.substr(bundleIdentifier.rfind('.') + 1);
        const sim::Pid pid = world.launch({.bundleIdentifier = bundleIdentifier, .name = name, .bundlePath = bundlePath});
        addItem(pid, name + "Item");
        return pid;
    }
    std::optional<sim::Pid> runningPid(const std::string& bundleIdentifier) const {
        const sim::Process* process = world.processWithBundleIdentifier(bundleIdentifier);
        return process ? std::optional(process->pid) : std::nullopt;
    }
    // Reads the bar anew on each call. A restarted application has a new pid, so a list from
    // before one wave would be out of date for the next.
    std::vector<MenuBarItem> items() {
        return run(reader.currentItems(std::nullopt, MenuBarWindowListOption::activeSpace, false));
    }
    // Runs the wave to its end: it waits for quits, settles for two seconds and may wait for a fallback.
    SpacingApplyResult runWave() {
        auto handle = startTask(loop, manager.runRelaunchWave(items()));
        // At most 200 steps of 50 ms, or 10 seconds of virtual time. A wave that never ends thus
        // fails the check below instead of looping forever.
        for (int step = 0; step < 200 && !handle.isFinished(); ++step) time.advance(50ms);
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }

    test::FreshStandardDefaults standardDefaults;
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = test::itemReaderOver(platform, itemService, standardDefaults.defaults());
    MenuBarItemSpacingManager manager{test::spacingManagerDependencies(systemDefaults, platform.workspace(), reader)};
    test::CategoryLogLines lines{"MenuBarItemSpacingManager"};
};

TEST_F(SpacingWaveTest, OwnersOfItemsAreRestartedOnceAndTheSystemsAndVellsOwnAreLeftAlone) {
    // Clock has two items, which makes six items from five processes: Clock, Weather, Siri, Tool
    // and Vell itself. Siri and Tool are left alone for their paths, Vell for being the
    // application itself, and two remain to restart.
    const sim::Pid clock = launchWithItem("com.example.Clock");
    addItem(clock, "SecondClockItem");
    const sim::Pid weather = launchWithItem("com.example.Weather");
    launchWithItem("com.apple.Siri", "/System/Library/CoreServices/Siri.app");
    launchWithItem("com.example.Tool", "/usr/local/Tool.app");
    addItem(vellPid(), "Vell.ControlItem.Visible");
    lines.sinceLastLook();

    const SpacingApplyResult result = runWave();

    EXPECT_TRUE(result.didRelaunch);
    EXPECT_THAT(result.recovered, UnorderedElementsAre("com.example.Clock", "com.example.Weather"));
    EXPECT_THAT(result.failed, IsEmpty());
    // An absent process would also differ from the old pid. The list of recovered applications
    // above is what shows that they came back.
    EXPECT_NE(runningPid("com.example.Clock"), clock);
    EXPECT_NE(runningPid("com.example.Weather"), weather);
    const auto logged = lines.sinceLastLook();
    // The count of five is taken before anything is left out, so it includes Vell and the two
    // system-owned applications.
    EXPECT_EQ(logged.front(), "DEBUG applyOffset relaunching 5 unique PIDs from 6 menu bar items");
    EXPECT_THAT(logged, Contains("NOTICE applyOffset leaving 2 app(s) running (systemOwnedExecutable): "
                                 "com.apple.Siri, com.example.Tool"));
    // Only the applications that were really restarted are verified, hence two and not five.
    EXPECT_EQ(logged.back(), "DEBUG applyOffset verification: all 2 relaunched apps came back");
}

TEST_F(SpacingWaveTest, AnApplicationThatDeclinesToQuitIsNeitherRecoveredNorFailed) {
    const sim::Pid stubborn = launchWithItem("com.example.Stubborn");
    world.setUnresponsive(stubborn, true);
    launchWithItem("com.example.Clock");

    const SpacingApplyResult result = runWave();

    EXPECT_THAT(result.recovered, ElementsAre("com.example.Clock"));
    // Declining to quit is not a failure: the application still runs under its old pid, and a
    // notice of its own reports it.
    EXPECT_THAT(result.failed, IsEmpty());
    EXPECT_EQ(runningPid("com.example.Stubborn"), stubborn);
    EXPECT_THAT(lines.sinceLastLook(),
                Contains("NOTICE applyOffset verification: 1 app(s) declined to quit and keep the previous spacing: "
                         "com.example.Stubborn"));
}

TEST_F(SpacingWaveTest, AnApplicationMissingAfterTheWaveGetsOneFallbackAndFailsByNameWhenThatFailsToo) {
    launchWithItem("com.example.Weather");
    launchWithItem("com.example.Clock");
    {
        // The block releases the mutex before the wave starts, since the wave itself works on the
        // simulated world.
        std::lock_guard lock(world.mutex());
        // One failure is enough for this round: one of the two first opens fails, the other
        // succeeds, and the fallback is the third open, which succeeds too.
        world.faults().arm({.call = "workspace.openApplication", .errorCode = 1, .times = 1});
    }

    SpacingApplyResult result = runWave();
    EXPECT_THAT(result.recovered, UnorderedElementsAre("com.example.Clock", "com.example.Weather"))
        << "the first open failed and the fallback brought it back";
    auto logged = lines.sinceLastLook();
    // Only the start of the line is compared, because which of the two applications meets the
    // failing open is not fixed.
    EXPECT_THAT(logged, Contains(::testing::StartsWith("ERROR applyOffset verification: 1 app(s) missing post-wave: ")));
    EXPECT_THAT(logged, Contains(::testing::EndsWith(" recovered")));

    {
        std::lock_guard lock(world.mutex());
        // Both restarts fail to open, and the first fallback too.
        world.faults().arm({.call = "workspace.openApplication", .errorCode = 1, .times = 3});
    }
    // The three failures are used up by two first opens and one fallback. The second fallback is
    // the fourth open and succeeds, so exactly one application stays missing.
    result = runWave();
    // The order of the fallbacks is not fixed either, so the test works out from the running
    // processes which application was lost.
    const std::string gone = runningPid("com.example.Clock") ? "com.example.Weather" : "com.example.Clock";
    const std::string back = gone == "com.example.Clock" ? "com.example.Weather" : "com.example.Clock";
    // Not redundant: if both had come back, the choice above would name Weather, and this check
    // would catch it.
    EXPECT_FALSE(runningPid(gone));
    EXPECT_THAT(result.failed, ElementsAre(gone)) << "named by its bundle identifier once nothing of it runs";
    EXPECT_THAT(result.recovered, ElementsAre(back));
    logged = lines.sinceLastLook();
    EXPECT_THAT(logged, Contains("ERROR applyOffset fallback verification: " + gone + " still missing"));
    EXPECT_THAT(logged, Contains("ERROR applyOffset: 1 app(s) failed to relaunch: " + gone));
}

TEST_F(SpacingWaveTest, WithNothingToRestartTheWaveStillSettlesAndAnswers) {
    auto handle = startTask(loop, manager.runRelaunchWave({}));
    // 1900 ms and 100 ms add up to the two seconds of settling, which an empty list does not
    // shorten.
    time.advance(1900ms);
    EXPECT_FALSE(handle.isFinished());
    time.advance(100ms);
    ASSERT_TRUE(handle.isFinished());
    // didRelaunch says that a wave ran, not that an application was restarted, so it is true even
    // here.
    EXPECT_EQ(handle.result(), (SpacingApplyResult{.didRelaunch = true}));
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG applyOffset relaunching 0 unique PIDs from 0 menu bar items",
                                                   "DEBUG applyOffset verification: all 0 relaunched apps came back"));
}

struct StoredSpacingCase {
    // Empty means that the key is absent.
    std::optional<std::int64_t> spacing;
    std::optional<std::string> padding;  // an integer's text, or anything else stored as text
    int offset;
    bool applied;
};

TEST_F(SpacingWaveTest, TheSpacingIsAppliedWhenTheSpacingIsSixteenPlusTheOffsetAndThePaddingEqualsIt) {
    // A value that is absent or not an integer counts as 16. So nothing stored fits offset 0 but
    // not offset 4, which needs 20 for both keys, and a spacing of 20 without a padding fails
    // because the padding reads as 16. The text "wide" also reads as 16 and fits offset 0, and an
    // offset of -4 asks for 12.
    const std::vector<StoredSpacingCase> cases = {
        {std::nullopt, std::nullopt, 0, true},  {std::nullopt, std::nullopt, 4, false}, {20, "20", 4, true},
        {20, std::nullopt, 4, false},           {20, "16", 4, false},                   {16, "wide", 0, true},
        {12, "12", -4, true},
    };
    for (const StoredSpacingCase& example : cases) {
        // Both keys are cleared first, or a case that stores nothing would see the values of the
        // case before it.
        systemDefaults.remove(MenuBarItemSpacingManager::kSpacingKey);
        systemDefaults.remove(MenuBarItemSpacingManager::kSelectionPaddingKey);
        if (example.spacing) systemDefaults.set(MenuBarItemSpacingManager::kSpacingKey, *example.spacing);
        if (example.padding) {
            // Text made only of digits and minus signs is stored as an integer and the rest as a
            // string, so the manager meets both types.
            const bool isNumber = example.padding->find_first_not_of("-0123456789") == std::string::npos;
            if (isNumber) {
                systemDefaults.set(MenuBarItemSpacingManager::kSelectionPaddingKey, std::stoll(*example.padding));
            } else {
                systemDefaults.set(MenuBarItemSpacingManager::kSelectionPaddingKey, *example.padding);
            }
        }
        EXPECT_EQ(manager.isSpacingApplied(example.offset), example.applied)
            << example.spacing.value_or(-1) << "/" << example.padding.value_or("none") << " offset " << example.offset;
    }
}

TEST_F(SpacingWaveTest, ApplyingWritesBothKeysThroughTheToolOnlyWhenTheyDifferAndOneCallAtATime) {
    manager.spacingApplyMode = SpacingApplyMode::writeOnly;
    manager.offset = 4;
    // Both calls are started before either can finish, so they compete for the manager.
    auto first = startTask(loop, manager.applyOffset());
    auto second = startTask(loop, manager.applyOffset());
    // The write runs in a child process, so this waits in real time instead of advancing the
    // virtual clock.
    ASSERT_TRUE(test::runUntil(loop, [&] { return first.isFinished() && second.isFinished(); }));

    // Equal to a default result: without a wave there is no relaunch, and both lists stay empty.
    EXPECT_EQ(first.result(), SpacingApplyResult{});
    EXPECT_EQ(second.result(), SpacingApplyResult{});
    EXPECT_EQ(systemDefaults.integerValue(MenuBarItemSpacingManager::kSpacingKey), 20);
    EXPECT_EQ(systemDefaults.integerValue(MenuBarItemSpacingManager::kSelectionPaddingKey), 20);
    // The target is 16 + 4 = 20 for both keys. The second "entered" follows the first "finished",
    // which shows that the calls take turns. With overlapping calls, both would read 16/16 and
    // write.
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("DEBUG applyOffset entered: offset=4 target=20/20 onDisk=16/16",
                            "INFO applyOffset writeOnly: wrote spacing=20/padding=20; skipping relaunch wave",
                            "DEBUG applyOffset finished: didRelaunch=false, recovered=0, failed=0",
                            "DEBUG applyOffset entered: offset=4 target=20/20 onDisk=20/20",
                            "DEBUG applyOffset no-op: on-disk already matches target; skipping relaunch",
                            "DEBUG applyOffset finished: didRelaunch=false, recovered=0, failed=0"))
        << "the second call compares against what the first wrote";
}

TEST_F(SpacingWaveTest, AFailedWriteIsThrownAndTheNextCallStillGetsItsTurn) {
    MenuBarItemSpacingManager::Dependencies broken =
        test::spacingManagerDependencies(systemDefaults, platform.workspace(), reader);
    // No such file exists, so the tool cannot start and the write fails before anything is stored.
    broken.defaultsTool = "/nonexistent/defaults";
    MenuBarItemSpacingManager failing{broken};
    failing.offset = 2;
    auto first = startTask(loop, failing.applyOffset());
    auto second = startTask(loop, failing.applyOffset());
    ASSERT_TRUE(test::runUntil(loop, [&] { return first.isFinished() && second.isFinished(); }));

    EXPECT_THROW(first.result(), MenuBarItemSpacingError);
    // The second call fails by itself, for the same reason. That it finishes at all shows that the
    // first failure handed on the turn.
    EXPECT_THROW(second.result(), MenuBarItemSpacingError);
    EXPECT_EQ(systemDefaults.integerValue(MenuBarItemSpacingManager::kSpacingKey), std::nullopt);
    const auto logged = lines.sinceLastLook();
    // Two lines for each call, one on entry and one on failure. The assertion stops the test here
    // if there are fewer, before the lines are indexed.
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_THAT(logged[1], ::testing::StartsWith("DEBUG applyOffset failed: defaults could not be started"));
    // The target is 16 + 2 = 18, and the disk still reads 16/16 because the first call wrote
    // nothing.
    EXPECT_EQ(logged[2], "DEBUG applyOffset entered: offset=2 target=18/18 onDisk=16/16");
}

struct StrategyCase {
    // Serves both as the name of the launched application and as the message when the case fails.
    const char* name;
    std::string bundleIdentifier;
    std::string bundlePath;
    std::string executablePath;
    SpacingRelaunchStrategy expected;
};

TEST_F(SpacingWaveTest, TheStrategyIsTheFirstThatApplies) {
    using Strategy = SpacingRelaunchStrategy;
    const Strategy systemOwned{Strategy::LeaveRunning{SpacingRelaunchSkipReason::systemOwnedExecutable}};
    // The second case has an ordinary bundle path, so its executable under /usr/libexec is enough
    // to make it system-owned. The fourth has an identifier like that of the first, so there the
    // path under /usr/local decides.
    const std::vector<StrategyCase> cases = {
        {"own bundle", "com.example.A", "/Applications/A.app", "", {Strategy::TerminateAndLaunch{"/Applications/A.app"}}},
        {"system executable", "com.example.B", "/Applications/B.app", "/usr/libexec/b", systemOwned},
        {"system bundle", "com.apple.C", "/System/Applications/C.app", "", systemOwned},
        {"under /usr/local", "com.example.D", "/usr/local/D.app", "", systemOwned},
        {"Apple library", "com.apple.E", "/Library/Apple/E.app", "", systemOwned},
    };
    for (const StrategyCase& example : cases) {
        const sim::Pid pid = world.launch({.bundleIdentifier = example.bundleIdentifier,
                                           .name = example.name,
                                           .bundlePath = example.bundlePath,
                                           .executablePath = example.executablePath});
        EXPECT_EQ(manager.relaunchStrategy(*platform.workspace().runningApplication(pid)), example.expected)
            << example.name;
    }
    // Made by hand with nothing but an identifier. There is no bundle to open again, which gives a
    // different reason from a system-owned path.
    RunningApplication bundleless;
    bundleless.bundleIdentifier = "com.example.F";
    EXPECT_EQ(manager.relaunchStrategy(bundleless),
              Strategy{Strategy::LeaveRunning{SpacingRelaunchSkipReason::noRelaunchableBundle}});
}

}  // namespace
}  // namespace vell
