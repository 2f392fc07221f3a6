/*
 * Drives the application delegate through quitting, reopening and the closing of the last window,
 * in virtual time. The fixture hands the delegate two callbacks, a restore that sleeps for a set
 * time and a reply that counts itself. The tests then step the clock to either side of each
 * deadline and compare replies, allowances and logged lines. How long the restore takes must be
 * set before termination is requested, and each look at the log takes up the lines since the look
 * before.
 */
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/MenuItem.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/App/AppDelegate.h"
#include "Vell/App/MainRunLoop.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Quitting in virtual time, with a restore of parked items that takes as long as the test says and keeps to
// its allowance as the item manager's does: it returns when its running move has let go, `overrun` after the
// allowance is spent. The system log has no warning level: warnings reach it as errors.
class AppDelegateTerminationTest : public test::AppStateTest {
protected:
    // Notes the allowance it was given but does not obey it: the sleep lasts `restoreTakes`
    // whatever the allowance is. That lets a test overrun the 2 s and see what the delegate does
    // by itself. `restoresEnded` goes up after the sleep, so it tells a finished restore from one
    // merely begun.
    Task<int> restore(Duration allowance) {
        allowances.push_back(allowance);
        co_await sleep(restoreTakes);
        ++restoresEnded;
        co_return 0;
    }
    // Both callbacks capture the fixture, so several delegates built from this share one set of
    // counters and one `restoreTakes`.
    AppDelegate::Termination termination() {
        return {.restoreBlockedItems = [this](Duration allowance) { return restore(allowance); },
                .reply = [this] { ++replies; }};
    }
    // Settling after the clock moves lets the work that has come due run before the test looks at
    // its results.
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }

    Duration restoreTakes{};
    std::vector<Duration> allowances;
    int restoresEnded = 0;
    int replies = 0;
    AppDelegate delegate{appState, {platform.workspace(), platform.windowServer(), platform.screens(), platform.distributedNotifications(), notifications, platform.host()}, &defaults, termination()};
};

constexpr char kAsked[] = "INFO Application asked to terminate - restoring blocked items asynchronously";
constexpr char kCompleted[] = "INFO Blocked item restore operation completed during app termination";
constexpr char kTimedOut[] = "ERROR Blocked item restore operation timed out during app termination";

// In the 2.3 s case the time-out line is due at 2 s but the reply waits for the restore at 2.3 s.
// In the 5 s case the reply stops waiting at 2.8 s, and the restore ends 2.2 s after it.
TEST_F(AppDelegateTerminationTest, TheReplyComesOnceWhenTheRestoreEndsOrStopsAndNeverLaterThanTwoPointEightSeconds) {
    struct Case {
        Duration restoreTakes;
        Duration replyAt;
        std::vector<std::string> lines;
    };
    for (const Case& testCase : {Case{500ms, 500ms, {kAsked, kCompleted}},
                                 // At 2 s the restore starts no move; the one under way lets go 300 ms later.
                                 Case{2300ms, 2300ms, {kAsked, kTimedOut}},
                                 // A restore that never returns in time: the reply goes before the other instance's
                                 // force-termination at 3 s.
                                 Case{5s, 2800ms, {kAsked, kTimedOut}}}) {
        SCOPED_TRACE(testCase.replyAt.count());
        replies = 0;
        restoreTakes = testCase.restoreTakes;
        // A new delegate for each case, because one that has answered an attempt does not reply
        // again.
        AppDelegate quitting(appState, {platform.workspace(), platform.windowServer(), platform.screens(), platform.distributedNotifications(), notifications, platform.host()},
                             &defaults, termination());
        EXPECT_EQ(quitting.applicationShouldTerminate(), TerminateReply::later);
        // Stopping 1 ms short and then taking that last millisecond pins the reply to its exact
        // time: for the first case, none at 499 ms and one at 500 ms.
        advance(testCase.replyAt - 1ms);
        EXPECT_EQ(replies, 0);
        advance(1ms);
        EXPECT_EQ(replies, 1);
        // Long enough for the slowest restore to finish: 2.8 s + 5 s is past its 5 s. The delegate
        // and the counters are still alive when it does.
        advance(5s);
        EXPECT_EQ(replies, 1) << "the restore's later end changes nothing";
        EXPECT_EQ(restoresEnded, 1);
        restoresEnded = 0;
        EXPECT_THAT(lines.sinceLastLook(), ::testing::ElementsAreArray(testCase.lines));
    }
    // Not cleared between cases, so it holds one entry for each of the three attempts.
    EXPECT_THAT(allowances, ElementsAre(2s, 2s, 2s)) << "the restore keeps to the 2 s";
}

// Separates the two moments that a slow restore pulls apart: the warning at 2 s and the reply,
// which is still owed until 2.3 s.
TEST_F(AppDelegateTerminationTest, TheTimeOutLineComesAtTwoSecondsWhileTheRestoreStillRuns) {
    restoreTakes = 2300ms;
    delegate.applicationShouldTerminate();
    advance(2s - 1ms);
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre(kAsked));
    advance(1ms);
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre(kTimedOut));
    EXPECT_EQ(replies, 0) << "the running move has not let go yet";
}

// The second request arrives 1 s into a 1.5 s restore and joins the attempt under way. The third
// comes after the reply and brings neither another restore nor another reply.
TEST_F(AppDelegateTerminationTest, EveryRequestOfAnAttemptIsDeferredAndAnsweredByItsOneReply) {
    restoreTakes = 1500ms;
    MenuItem quit;
    quit.action = "terminate:";
    EXPECT_TRUE(delegate.tryToPerform("terminate:", quit));
    EXPECT_TRUE(appState->itemManager().isTerminating()) << "no order is saved from the bar while it ends";
    advance(1s);
    EXPECT_EQ(delegate.applicationShouldTerminate(), TerminateReply::later);
    advance(5s);
    EXPECT_EQ(replies, 1);
    EXPECT_THAT(allowances, ElementsAre(2s)) << "one attempt, one restore";
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre(kAsked, kCompleted));
    delegate.applicationShouldTerminate();
    settle();
    EXPECT_EQ(replies, 1) << "once answered, the application is ending";
}

TEST_F(AppDelegateTerminationTest, WhileRestartingARequestIsAnsweredAtOnceWithoutTheRestore) {
    appState->isRestarting.set(true);
    delegate.applicationShouldTerminate();
    // Checked before any settling or passing of time: the reply is given inside the call itself.
    EXPECT_EQ(replies, 1);
    EXPECT_TRUE(appState->itemManager().isTerminating());
    advance(5s);
    EXPECT_EQ(replies, 1);
    EXPECT_THAT(allowances, IsEmpty());
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("INFO Application asked to terminate while restarting - terminating without restoring "
                            "blocked items"));
}

TEST_F(AppDelegateTerminationTest, TheLastLineBeforeTheEndIsLoggedByWillTerminate) {
    delegate.applicationWillTerminate();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO Application will terminate"));
}

// `restoreTakes` keeps its zero here, so the restore ends within its allowance and the completed
// line is expected.
TEST_F(AppDelegateTerminationTest, CodeQuitsThroughTheMainRunLoopInItsDefaultModeOnlyAndTakesTheDeferredPath) {
    Application::shared().setDelegate(&delegate);
    int runs = 0;
    loop.beginTracking();
    performOnMainRunLoop([&runs] {
        ++runs;
        Application::shared().sendAction("terminate:", nullptr, MenuItem{});
    });
    // Settling while the loop tracks shows that the block is held back, not just late; it runs
    // once tracking has ended.
    settle();
    EXPECT_EQ(runs, 0) << "not while a menu tracks";
    loop.endTracking();
    settle();
    advance(1s);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(replies, 1);
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre(kAsked, kCompleted));
    // The shared application outlives this test while the delegate is a member of the fixture, so
    // the pointer must be taken back.
    Application::shared().setDelegate(nullptr);
}

// Reopening and the last window.
TEST_F(AppDelegateTerminationTest, ReopeningOpensTheSettingsAHundredMillisecondsLaterWithTheRegularPolicy) {
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    settle();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG Handling reopen from app icon click",
                                                   "DEBUG Opening settings window from app icon/dock/menu click"));
    // Up to the last millisecond there is neither a request nor a policy change; both come
    // together when the delay ends.
    advance(AppDelegate::kSettingsOpeningDelay - 1ms);
    EXPECT_THAT(requested, IsEmpty());
    EXPECT_EQ(policy(), ActivationPolicy::accessory);
    advance(1ms);
    EXPECT_THAT(requested, ElementsAre(ZelWindowIdentifier::settings));
    EXPECT_EQ(policy(), ActivationPolicy::regular);
}

// The first case meets all three conditions and the others each break one, so every condition is
// shown to be needed.
TEST_F(AppDelegateTerminationTest, TheLastWindowClosingReturnsAnActiveRegularFrontmostApplicationToTheAccessoryPolicy) {
    struct Case {
        const char* name;
        bool active;
        ActivationPolicy policy;
        bool frontmost;
        bool deactivates;
    };
    for (const Case& testCase : {Case{"active, regular, frontmost", true, ActivationPolicy::regular, true, true},
                                 Case{"already accessory", true, ActivationPolicy::accessory, true, false},
                                 Case{"not active", false, ActivationPolicy::regular, true, false},
                                 Case{"not frontmost", true, ActivationPolicy::regular, false, false}}) {
        SCOPED_TRACE(testCase.name);
        Workspace& workspace = platform.workspace();
        workspace.setActivationPolicy(testCase.policy);
        if (testCase.active) {
            workspace.activateIgnoringOtherApps();
        } else {
            workspace.deactivate();
        }
        appState->navigationState().isAppFrontmost.set(testCase.frontmost);
        settle();
        // Drops whatever the preparation logged, so that the count below covers the closing alone.
        lines.sinceLastLook();
        EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
        settle();
        EXPECT_EQ(policy(), testCase.deactivates ? ActivationPolicy::accessory : testCase.policy);
        // Vell stays frontmost on the simulated Mac in the second and fourth cases: it was
        // activated and nothing deactivated it. The fourth differs only in the state's own
        // `isAppFrontmost`, which is what holds the delegate back there.
        EXPECT_EQ(world.frontmost() == vellPid(), testCase.active && !testCase.deactivates);
        EXPECT_EQ(lines.sinceLastLook().size(), testCase.deactivates ? 1u : 0u);
        EXPECT_EQ(replies, 0) << "it never quits";
    }
}

}  // namespace
}  // namespace vell
