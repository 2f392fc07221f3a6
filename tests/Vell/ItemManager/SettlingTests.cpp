#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

// Settling periods over a cache the test sets: without dividers no pass publishes, so the cache stays as set.
class SettlingTest : public ItemManagerAppTest {
protected:
    SettlingTest() { showOwnIconOnly(); }
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }
};

TEST_F(SettlingTest, AnExpectedSetPeriodEndsOnceEveryApplicationIsBackAndRestores) {
    setCache({appItem("com.example.b")}, {});
    manager.startSettling("appLaunch", {"com.example.a"}, std::chrono::seconds(8));
    settle();
    EXPECT_THAT(logLines.sinceLastLook(),
                IsSupersetOf({"DEBUG appLaunch: waiting for 1 expected bundle ID(s) to reattach",
                              "DEBUG appLaunch: 1 bundle ID(s) still missing: com.example.a"}));
    EXPECT_TRUE(manager.isInStartupSettling.get());

    setCache({appItem("com.example.b"), appItem("com.example.a")}, {});
    advance(std::chrono::milliseconds(500));

    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, IsSupersetOf({"DEBUG appLaunch: all 1 expected bundle ID(s) reattached, ending early",
                                     "DEBUG appLaunch: settling period ended",
                                     "DEBUG appLaunch: running fast restore without sourcePID resolution"}));
    EXPECT_THAT(lines, Contains(HasSubstr("skipRecentMoveCheck=true, hasCurrentItemWindowIDs=false, "
                                          "resolveSourcePID=true, reuseCachedIdentities=false, "
                                          "skipSavedLayoutApply=false, suppressAutomaticMoves=false, "
                                          "suppressSavedOrderPersistence=false, bypassSavedLayoutCooldown=true")));
    EXPECT_FALSE(manager.isInStartupSettling.get());
    EXPECT_FALSE(manager.settlingKind.get());
    EXPECT_TRUE(manager.settlingExpectedBundleIDs.get().empty());
    EXPECT_TRUE(manager.startupSettlingTask.get()) << "the finished task's handle stays";
}

TEST_F(SettlingTest, TwoUnresolvedItemsKeepThePeriodRunningUntilItsDeadline) {
    setCache({appItem("com.example.a"), appItem("com.example.u", "One", std::nullopt),
              appItem("com.example.v", "Two", std::nullopt)},
             {});
    manager.startSettling("appLaunch", {"com.example.a"}, std::chrono::seconds(8));
    advance(std::chrono::seconds(8));
    EXPECT_TRUE(manager.isInStartupSettling.get());
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG appLaunch: 0 bundle ID(s) still missing: "));

    advance(std::chrono::milliseconds(500));
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("appLaunch: settling hit max deadline (")));
    EXPECT_FALSE(manager.isInStartupSettling.get());
}

TEST_F(SettlingTest, APreflightCannotReplaceAColdPeriodAndAPeriodIsNeverShortened) {
    manager.startSettling("performSetup", {}, std::chrono::seconds(60));
    const auto coldDeadline = manager.settlingDeadline.get();
    manager.startSettling("displayConnect", {}, std::chrono::seconds(60));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG displayConnect: settling start ignored; cold settling already in flight"));

    manager.startSettling("appLaunch", {"com.example.a"}, std::chrono::seconds(8));
    EXPECT_EQ(manager.settlingKind.get(), MenuBarItemManager::SettlingKind::expectedSet);
    EXPECT_EQ(manager.settlingDeadline.get(), coldDeadline);
    manager.cancelStartupSettling("spacing");
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG spacing: settling cancel ignored; 1 expected bundle ID(s) still pending"));
    EXPECT_TRUE(manager.isInStartupSettling.get());
}

TEST_F(SettlingTest, ACancelledTaskLeavesTheFieldsToWhoeverCancelledIt) {
    manager.startSettling("spacingRelaunch:preflight", {}, std::chrono::seconds(60));
    settle();
    manager.startSettling("spacingRelaunch:preflight", {}, std::chrono::seconds(60));
    settle();
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG spacingRelaunch:preflight: settling task cancelled"));
    EXPECT_TRUE(manager.isInStartupSettling.get());

    manager.cancelStartupSettling("spacingRelaunch");
    settle();
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG spacingRelaunch: settling period cancelled"));
    EXPECT_FALSE(manager.isInStartupSettling.get());
    EXPECT_FALSE(manager.startupSettlingTask.get());
    advance(std::chrono::seconds(61));
    EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("settling period ended"))));
}

TEST_F(SettlingTest, TheEndReappliesTheActiveProfileBeforeRestoring) {
    profiles->activate();
    setCache({appItem("com.example.a")}, {});
    manager.startSettling("appLaunch", {"com.example.a"}, std::chrono::seconds(8));
    settle();
    EXPECT_THAT(profiles->reapplied, ElementsAre(false));
    EXPECT_THAT(logLines.sinceLastLook(), Contains("INFO appLaunch: applying active display profile after settling"));
}

}  // namespace
}  // namespace vell::test
