#include "Platform/Concurrency/Sleep.h"
#include "Vell/ItemManager/Layout/ActiveProfileLayout.h"
#include "Vell/ItemManager/StartupSettling.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;
using ::testing::Not;

// Settling periods over a cache the test sets: without dividers no pass publishes, so the cache stays as set.
class SettlingTest : public ItemManagerAppTest {
protected:
    SettlingTest() { showOwnIconOnly(); }
    // Settles after moving the clock, so that work which has just come due has run before the test
    // looks at the log or the fields.
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }
    const StartupSettling& period() const { return manager.startupSettling(); }
};

TEST_F(SettlingTest, AnExpectedSetPeriodEndsOnceEveryApplicationIsBackAndRestores) {
    setCache({appItem("com.example.b")}, {});
    manager.startSettling("appLaunch", {"com.example.a"}, std::chrono::seconds(8));
    settle();
    // com.example.b is in the cache but not expected, so the one missing ID is com.example.a.
    EXPECT_THAT(logLines.sinceLastLook(),
                IsSupersetOf({"DEBUG appLaunch: waiting for 1 expected bundle ID(s) to reattach",
                              "DEBUG appLaunch: 1 bundle ID(s) still missing: com.example.a"}));
    EXPECT_TRUE(manager.isInStartupSettling());

    setCache({appItem("com.example.b"), appItem("com.example.a")}, {});
    // Half a second is enough for another poll to see the new cache. With 7.5 of the 8 seconds
    // left, the end cannot come from the deadline.
    advance(std::chrono::milliseconds(500));

    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, IsSupersetOf({"DEBUG appLaunch: all 1 expected bundle ID(s) reattached, ending early",
                                     "DEBUG appLaunch: settling period ended",
                                     "DEBUG appLaunch: running fast restore without sourcePID resolution"}));
    // Besides the fast restore, a pass that does resolve source PIDs must run. It goes past the
    // recent-move check and the saved layout's cooldown, and neither automatic moves nor saving
    // the order is suppressed.
    EXPECT_THAT(lines, Contains(HasSubstr("skipRecentMoveCheck=true, hasCurrentItemWindowIDs=false, "
                                          "resolveSourcePID=true, reuseCachedIdentities=false, "
                                          "skipSavedLayoutApply=false, suppressAutomaticMoves=false, "
                                          "suppressSavedOrderPersistence=false, bypassSavedLayoutCooldown=true")));
    EXPECT_FALSE(manager.isInStartupSettling());
    EXPECT_FALSE(period().kind());
    EXPECT_TRUE(period().expectedBundleIDs().empty());
    // The period is over, yet this cancel still logs, because it goes by the task's handle and not
    // by the cleared fields.
    manager.cancelStartupSettling("late");
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG late: settling period cancelled"))
        << "the finished task's handle stays";
}

// The expected application is present from the start, so the two items built with nullopt are what
// holds the period open.
TEST_F(SettlingTest, TwoUnresolvedItemsKeepThePeriodRunningUntilItsDeadline) {
    setCache({appItem("com.example.a"), appItem("com.example.u", "One", std::nullopt),
              appItem("com.example.v", "Two", std::nullopt)},
             {});
    manager.startSettling("appLaunch", {"com.example.a"}, std::chrono::seconds(8));
    advance(std::chrono::seconds(8));
    // At exactly 8 seconds the period still runs; the poll within the next half second is the one
    // that finds the deadline passed.
    EXPECT_TRUE(manager.isInStartupSettling());
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG appLaunch: 0 bundle ID(s) still missing: "));

    advance(std::chrono::milliseconds(500));
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("appLaunch: settling hit max deadline (")));
    EXPECT_FALSE(manager.isInStartupSettling());
}

// The three starts happen at the same virtual instant, so their deadlines can be compared
// directly: 60 seconds against the 8 of the last start.
TEST_F(SettlingTest, APreflightCannotReplaceAColdPeriodAndAPeriodIsNeverShortened) {
    manager.startSettling("performSetup", {}, std::chrono::seconds(60));
    const auto coldDeadline = period().deadline();
    manager.startSettling("displayConnect", {}, std::chrono::seconds(60));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG displayConnect: settling start ignored; cold settling already in flight"));

    // Unlike the preflight, a start with expected IDs takes over from the cold period. Its own
    // deadline would come 52 seconds sooner, so the later one is kept.
    manager.startSettling("appLaunch", {"com.example.a"}, std::chrono::seconds(8));
    EXPECT_EQ(period().kind(), StartupSettling::SettlingKind::expectedSet);
    EXPECT_EQ(period().deadline(), coldDeadline);
    // com.example.a has not come back, and a cancel is refused while an expected ID is pending.
    manager.cancelStartupSettling("spacing");
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG spacing: settling cancel ignored; 1 expected bundle ID(s) still pending"));
    EXPECT_TRUE(manager.isInStartupSettling());
}

TEST_F(SettlingTest, ACancelledTaskLeavesTheFieldsToWhoeverCancelledIt) {
    manager.startSettling("spacingRelaunch:preflight", {}, std::chrono::seconds(60));
    // Lets the first period's task get under way, so that the second start has a running task to
    // cancel.
    settle();
    manager.startSettling("spacingRelaunch:preflight", {}, std::chrono::seconds(60));
    settle();
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG spacingRelaunch:preflight: settling task cancelled"));
    // The first task has noticed its cancellation by now. Had it cleared the fields on its way
    // out, it would have ended the second period, which owns them.
    EXPECT_TRUE(manager.isInStartupSettling());

    manager.cancelStartupSettling("spacingRelaunch");
    settle();
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG spacingRelaunch: settling period cancelled"));
    EXPECT_FALSE(manager.isInStartupSettling());
    manager.cancelStartupSettling("again");
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "no task is left to end";
    // Goes past the 60 seconds of both starts, so a cancelled task that still ran to its end would
    // show up in the log here.
    advance(std::chrono::seconds(61));
    EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("settling period ended"))));
}

// The expected application is already in the cache, so the period ends without the clock being
// moved. The profile is reapplied exactly once, with false as the argument.
TEST_F(SettlingTest, TheEndReappliesTheActiveProfileBeforeRestoring) {
    profiles->activate();
    setCache({appItem("com.example.a")}, {});
    manager.startSettling("appLaunch", {"com.example.a"}, std::chrono::seconds(8));
    settle();
    EXPECT_THAT(profiles->reapplied, ElementsAre(false));
    EXPECT_THAT(logLines.sinceLastLook(), Contains("INFO appLaunch: applying active display profile after settling"));
}

// An active profile whose apply takes a second, or less when its task is cancelled.
class SlowProfile : public ActiveProfileLayout {
public:
    bool hasActiveProfile() const override { return true; }
    void reapplyActiveProfile(bool /*afterSectionSort*/) override { ++reapplies; }
    // This wait leaves the test a second in which to destroy the period after the reapply and
    // before the restore passes.
    Task<void> layoutApplied() override { return sleepUnlessCancelled(std::chrono::seconds(1)); }
    bool updateActiveProfileSectionOrder(const std::string& /*sectionKey*/,
                                         const std::vector<std::string>& /*identifiers*/) override {
        return false;
    }

    int reapplies = 0;
};

Task<void> countedPass(int& passes, Duration duration) {
    // Counted before the sleep, so a pass that is stopped halfway still counts. The counter is
    // held by reference and has to outlive the coroutine.
    ++passes;
    co_await sleepUnlessCancelled(duration);
}

// A period over stand-ins: a cache that already holds the expected application, passes that take `passDuration`.
class StartupSettlingTest : public VirtualTimeFixture {
protected:
    // The callbacks capture the fixture, so the period must be gone before the fixture is. The
    // cache is filled first, which leaves no expected application to wait for.
    std::unique_ptr<StartupSettling> make(Duration passDuration) {
        ItemCache withTheApplication;
        withTheApplication.displayID = 1;
        withTheApplication.storage[MenuBarSectionName::visible] = {appItem("com.example.a")};
        cache.set(std::move(withTheApplication));
        return std::make_unique<StartupSettling>(StartupSettling::Dependencies{
            .log = DiagLog("MenuBarItemManager"),
            .itemCache = cache,
            .completedCacheCycles = cycles,
            .firstReadingEnded = []() -> Task<void> { co_return; },
            .cacheItems = [this, passDuration](CacheOptions) { return countedPass(passes, passDuration); },
            .profiles = [this]() -> ActiveProfileLayout* { return &profile; },
            .allowEarlySavedLayoutApply = [] {},
        });
    }

    ObservedProperty<ItemCache> cache{ItemCache{}};
    ObservedProperty<std::int64_t> cycles{0};
    SlowProfile profile;
    int passes = 0;
};

// A period whose owner goes while it waits runs nothing more through what is gone: neither the rest of its poll
// nor the end's restore passes.
TEST_F(StartupSettlingTest, APeriodWhoseOwnerGoesStopsAtItsNextStep) {
    struct Case {
        std::string name;
        Duration passDuration;
        int reapplies;
    };
    // With a pass of one second the period is caught inside its first poll, before any reapply.
    // With a pass of no length it gets through the poll and the reapply, and is caught waiting in
    // layoutApplied().
    const std::vector<Case> cases = {
        {"during a poll's pass", std::chrono::seconds(1), 0},
        {"while the end waits for the profile's apply", Duration{}, 1},
    };
    for (const Case& c : cases) {
        passes = 0;
        profile.reapplies = 0;
        auto settling = make(c.passDuration);
        settling->start("appLaunch", {"com.example.a"}, std::chrono::seconds(8));
        time.runUntilIdle();
        ASSERT_EQ(passes, 1) << c.name;

        settling.reset();
        // Two seconds outlast either one-second wait. A task that carried on would by then have
        // raised the count of passes to 2 or added a reapply.
        time.advance(std::chrono::seconds(2));

        EXPECT_EQ(passes, 1) << c.name;
        EXPECT_EQ(profile.reapplies, c.reapplies) << c.name;
    }
}

}  // namespace
}  // namespace vell::test
