/*
 * Checks how the two permissions are described, polled and combined into one state, with the
 * person's decisions changed underneath them in virtual time. A permission reads its grant when it
 * is created and then polls every three seconds until a timer tick finds it granted; after that,
 * or once checks are stopped, later decisions go unnoticed. The combined state follows the two
 * separate results, and accessibility alone decides whether anything required is missing. Since a
 * grant is read at creation, a test has to call decide before makePermissions if it wants the
 * permission granted from the start.
 */
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/Settings/PermissionsFixture.h"
#include "tests/Vell/Settings/SettingsModelFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

using PermissionsTest = test::PermissionsTest;

// The pointers are compared with the accessors' objects, so the list has to refer to the same two
// permissions, accessibility first, and not to copies of them.
TEST_F(PermissionsTest, EachPermissionSaysWhatItIsAndHowToGrantIt) {
    AppPermissions& permissions = makePermissions();
    const auto all = permissions.allPermissions();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &permissions.accessibility());
    EXPECT_EQ(all[1], &permissions.screenRecording());

    const Permission& accessibility = permissions.accessibility();
    EXPECT_EQ(accessibility.title(), "Accessibility");
    EXPECT_EQ(accessibility.iconName(), "accessibility");
    EXPECT_THAT(accessibility.details(),
                ElementsAre("Detect the menu bar items on your Mac and where they're positioned.",
                            "Move menu bar items to rearrange or hide them.",
                            "Click menu bar items on your behalf, such as when using the search bar."));
    // Being required is what sets this permission apart in the combined state: without it the
    // state is missing, whatever screen recording says.
    EXPECT_TRUE(accessibility.isRequired());
    EXPECT_EQ(accessibility.settingsURL()->absoluteString(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");

    const Permission& screenRecording = permissions.screenRecording();
    EXPECT_EQ(screenRecording.title(), "Screen Recording");
    EXPECT_EQ(screenRecording.iconName(), "record.circle");
    EXPECT_THAT(screenRecording.details(),
                ElementsAre("Show live previews of your menu bar items.",
                            "Sample colors from the menu bar to adjust its tint and appearance.",
                            "Find menu bar items visually when searching."));
    EXPECT_FALSE(screenRecording.isRequired());
    EXPECT_EQ(screenRecording.settingsURL()->absoluteString(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");
    EXPECT_NE(accessibility.iconColor(), screenRecording.iconColor());
}

TEST_F(PermissionsTest, TheStateFollowsWhatIsGrantedAtCreation) {
    struct Case {
        bool accessibility;
        bool screenRecording;
        PermissionsState state;
    };
    // The third case tells the rule: screen recording alone still counts as missing, because only
    // accessibility is required. Accessibility alone gives hasRequired, and both give hasAll.
    for (const Case& c : {Case{true, true, PermissionsState::hasAll}, Case{true, false, PermissionsState::hasRequired},
                          Case{false, true, PermissionsState::missing}, Case{false, false, PermissionsState::missing}}) {
        SCOPED_TRACE(::testing::Message() << c.accessibility << c.screenRecording);
        decide(c.accessibility, c.screenRecording);
        // Each round builds new permissions, and no time is advanced, so the values compared are
        // those read at creation.
        AppPermissions& permissions = makePermissions();
        EXPECT_EQ(permissions.accessibility().hasPermission(), c.accessibility);
        EXPECT_EQ(permissions.screenRecording().hasPermission(), c.screenRecording);
        EXPECT_EQ(permissions.permissionsState(), c.state);
    }
}

TEST_F(PermissionsTest, AGrantIsNoticedWithinOneIntervalAndEndsThatPermissionsPolling) {
    decide(true, false);
    AppPermissions& permissions = makePermissions();
    // Observed only after creation. The lists below hold just the later change, so observing does
    // not report the current value first.
    test::ObservedValues<PermissionsState> states(permissions.permissionsStateObservable());
    test::ObservedValues<bool> screenRecording(permissions.screenRecording().hasPermissionObservable());

    // The grant comes one second into the interval. At 2.999 s it is still unnoticed, and the tick
    // at 3 s finds it: the interval runs from creation, not from the grant.
    time.advance(1s);
    decide(true, true);
    time.advance(2s - 1ms);
    EXPECT_FALSE(permissions.screenRecording().hasPermission());
    time.advance(1ms);
    EXPECT_TRUE(permissions.screenRecording().hasPermission());
    EXPECT_THAT(screenRecording.values(), ElementsAre(true));
    EXPECT_THAT(states.values(), ElementsAre(PermissionsState::hasAll)) << "observers hear each real change once";
    EXPECT_FALSE(permissions.screenRecording().isChecking());

    // Thirty seconds would be ten intervals, so the revocation would have been seen if any polling
    // were left.
    decide(true, false);
    time.advance(30s);
    EXPECT_TRUE(permissions.screenRecording().hasPermission()) << "no polling, so a revocation goes unnoticed";
}

// The check made at creation does not end the polling even when it finds the grant; only a timer
// tick does. So both permissions are still checking at 2.999 s and have stopped at 3 s.
TEST_F(PermissionsTest, APermissionGrantedAtCreationPollsUntilItsFirstTimerTick) {
    decide(true, true);
    AppPermissions& permissions = makePermissions();
    EXPECT_EQ(permissions.permissionsState(), PermissionsState::hasAll);
    EXPECT_TRUE(permissions.accessibility().isChecking());
    time.advance(3s - 1ms);
    EXPECT_TRUE(permissions.accessibility().isChecking());
    time.advance(1ms);
    EXPECT_FALSE(permissions.accessibility().isChecking());
    EXPECT_FALSE(permissions.screenRecording().isChecking());
}

TEST_F(PermissionsTest, StoppingAllChecksLogsAndLeavesLaterGrantsUnnoticed) {
    test::CategoryLogLines logged("Permissions");
    AppPermissions& permissions = makePermissions();
    // Nothing is granted yet, so both permissions are still polling when they are stopped.
    permissions.stopAllChecks();
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("INFO Stopping all permissions checks"));
    EXPECT_FALSE(permissions.accessibility().isChecking());

    decide(true, true);
    time.advance(30s);
    EXPECT_EQ(permissions.permissionsState(), PermissionsState::missing);
    // The line is logged on each call, even when no check is running.
    permissions.stopAllChecks();
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("INFO Stopping all permissions checks")) << "nothing to stop";
}

TEST_F(PermissionsTest, StartingACheckAgainChecksAtOnceAndRestartsTheInterval) {
    AppPermissions& permissions = makePermissions();
    Permission& screenRecording = permissions.screenRecording();
    // At 2 s no tick has come yet, so the grant that follows can only be seen at this moment
    // through the check that startCheck makes itself.
    time.advance(2s);
    decide(false, true);
    screenRecording.startCheck();
    EXPECT_TRUE(screenRecording.hasPermission());
    EXPECT_EQ(permissions.permissionsState(), PermissionsState::missing) << "accessibility is still missing";
    EXPECT_TRUE(screenRecording.isChecking()) << "the check at once cannot end the polling it belongs to";
    // This reaches 5 s, three seconds after the restart, by which time a tick has found the grant
    // and ended the polling.
    time.advance(3s);
    EXPECT_FALSE(screenRecording.isChecking());
}

TEST_F(PermissionsTest, ARequestPollsLetsTheSystemPromptAndOpensTheSettingsPage) {
    AppPermissions& permissions = makePermissions();
    // Stops the polling begun at creation, so that isChecking below can only be true because the
    // request started it again.
    permissions.stopAllChecks();
    permissions.accessibility().performRequest();
    EXPECT_TRUE(permissions.accessibility().isChecking());
    EXPECT_EQ(world.accessibilityPromptCount("com.dravik.Vell"), 1);
    EXPECT_THAT(world.openedURLs(),
                ElementsAre(::testing::Field(&sim::World::OpenedURL::url, "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")));

    // The screen recording prompt and page are looked at after settling, while those of
    // accessibility are expected as soon as performRequest returns.
    permissions.screenRecording().performRequest();
    settle();
    EXPECT_EQ(world.captureCounters().accessPrompts, 1);
    EXPECT_EQ(world.openedURLs().back().url, "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");

    // Only accessibility is allowed, so the two polls part: one ends at its next tick, and the
    // other goes on because its permission is still not granted.
    decide(true, false);
    time.advance(3s);
    EXPECT_EQ(permissions.permissionsState(), PermissionsState::hasRequired);
    EXPECT_FALSE(permissions.accessibility().isChecking());
    EXPECT_TRUE(permissions.screenRecording().isChecking());
}

}  // namespace
}  // namespace vell
