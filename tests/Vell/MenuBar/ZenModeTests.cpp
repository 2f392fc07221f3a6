/*
 * Tests zen mode, which hides the concealable sections of the menu bar, records which were shown
 * and shows them again on leaving, and the monitor that switches it on during a presentation.
 * ZenModeTest calls the manager directly, by hand with toggleZenMode or with a verdict through
 * updateAutomaticZenMode. PresentationMonitorTest builds on it and lets the monitor reach its
 * verdicts from a mirrored display or a running process of the simulated Mac.
 * isZenModeEngagedAutomatically ties the two together: a verdict can end zen mode only while it is
 * set.
 */
#include "Platform/Host/Host.h"
#include "Simulator/Protocol/Fault.h"
#include "Vell/MenuBar/PresentationMonitor.h"
#include "tests/Vell/MenuBar/MenuBarFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ZenModeTest : public MenuBarTest {
protected:
    ZenModeTest() : MenuBarTest(true) {}

    std::set<Name> revealed() { return manager().sectionsRevealedBeforeZenMode.get(); }
    bool isAutomatic() { return manager().isZenModeEngagedAutomatically.get(); }
};

// What engaging records and hides, and what leaving puts back, by what was shown before.
TEST_F(ZenModeTest, EngagingPutsAwayTheShownConcealableSectionsAndLeavingShowsThemAgain) {
    // The expected states before engaging are part of each case, so a show that had no effect
    // fails at once and does not pass for a section put away.
    struct Case {
        const char* name;
        std::function<void()> show;
        States whileShown;
        std::set<Name> recorded;
    };
    const std::vector<Case> cases = {
        {"nothing shown", [] {}, {kHide, kHide, kHide}, {}},
        {"hidden shown", [&] { section(Name::hidden).show(false); }, {kShow, kShow, kHide}, {Name::hidden}},
        // Hiding the hidden section puts the always-hidden one away too, so only the first is recorded.
        {"always-hidden shown inline", [&] { section(Name::alwaysHidden).show(false); }, {kShow, kShow, kShow},
         {Name::hidden}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        each.show();
        settle();
        ASSERT_EQ(states(), each.whileShown);

        manager().toggleZenMode();
        settle();
        EXPECT_TRUE(manager().isZenModeActive.get());
        EXPECT_FALSE(manager().showOnHoverAllowed.get());
        EXPECT_EQ(revealed(), each.recorded);
        EXPECT_EQ(states(), (States{kHide, kHide, kHide}));

        manager().toggleZenMode();
        settle();
        EXPECT_FALSE(manager().isZenModeActive.get());
        EXPECT_TRUE(manager().showOnHoverAllowed.get());
        EXPECT_THAT(revealed(), IsEmpty());
        // Leaving follows the record and not the earlier states. With the always-hidden section
        // shown, all three were showing, but the record holds the hidden one alone, so the
        // always-hidden one stays away afterwards.
        const bool hiddenWasShown = each.recorded.contains(Name::hidden);
        const States afterwards = hiddenWasShown ? States{kShow, kShow, kHide} : States{kHide, kHide, kHide};
        EXPECT_EQ(states(), afterwards);
        // The next case assumes that everything is hidden, so what leaving brought back is put
        // away again.
        section(Name::hidden).hide();
        settle();
    }
}

TEST_F(ZenModeTest, LeavingPutsBackTheHoverPermissionSavedAtEngagement) {
    // Not allowed before engaging, so false is saved. The true set meanwhile must not survive,
    // because leaving writes the saved value back.
    manager().showOnHoverAllowed.set(false);
    manager().engageZenMode();
    manager().showOnHoverAllowed.set(true);  // as a hide during zen mode does
    manager().disengageZenMode();
    EXPECT_FALSE(manager().showOnHoverAllowed.get());
    // The saved value itself returns to true once it has been used.
    EXPECT_TRUE(manager().showOnHoverAllowedBeforeZenMode.get());
}

TEST_F(ZenModeTest, ADisabledConcealableSectionIsNeverRecorded) {
    advanced.enableAlwaysHiddenSection.set(false);
    settle();
    // The test shows no section, so an entry in the record could come only from the disabled one
    // being taken for shown.
    manager().engageZenMode();
    EXPECT_THAT(revealed(), IsEmpty());
}

// The three states: off, on by hand, on automatically.
TEST_F(ZenModeTest, TheMonitorsVerdictsNeverTakeOverOrEndAZenModeSwitchedOnByHand) {
    manager().updateAutomaticZenMode(true);
    EXPECT_TRUE(manager().isZenModeActive.get());
    EXPECT_TRUE(isAutomatic());
    // A repeated verdict must leave the automatic mark in place, or the false that follows could
    // not end zen mode.
    manager().updateAutomaticZenMode(true);
    EXPECT_TRUE(isAutomatic());
    manager().updateAutomaticZenMode(false);
    EXPECT_FALSE(manager().isZenModeActive.get());
    EXPECT_FALSE(isAutomatic());

    manager().toggleZenMode();
    // True comes first: if it took over the mode switched on by hand, the false after it would
    // switch that mode off.
    for (const bool presenting : {true, false}) {
        manager().updateAutomaticZenMode(presenting);
        EXPECT_TRUE(manager().isZenModeActive.get());
        EXPECT_FALSE(isAutomatic());
    }

    manager().toggleZenMode();
    manager().updateAutomaticZenMode(true);
    // A toggle by hand ends an automatic zen mode too, and has to clear the mark with it.
    manager().toggleZenMode();
    EXPECT_FALSE(manager().isZenModeActive.get());
    EXPECT_FALSE(isAutomatic());
}

// The monitor on the simulated Mac with a second display: mirroring it, or the screen-sharing service, is a
// presentation.
class PresentationMonitorTest : public ZenModeTest {
protected:
    PresentationMonitorTest() {
        // The second display is attached and its log lines discarded before a test starts the
        // monitor, so later looks hold what the test caused.
        second = world.attachDisplay(plainDisplay(800));
        settle();
        presentationLines.sinceLastLook();
    }

    PresentationMonitor& monitor() { return manager().presentationMonitor(); }
    // The setting is stored before the start, so the monitor finds it in place when it begins.
    void startWithSetting(bool isOn) {
        advanced.autoZenWhileSharingScreen.set(isOn);
        monitor().start();
        settle();
    }
    DisplayID second = 0;
    LogLines presentationLines{logRecorder, "PresentationMonitor"};
};

TEST_F(PresentationMonitorTest, MirroringEngagesZenModeAndItsEndWithdrawsItLoggingOnlyChangesOfVerdict) {
    startWithSetting(true);
    // A second display that is attached but not mirrored is no presentation.
    EXPECT_FALSE(monitor().isPresenting());
    // Shown beforehand so that the end of the presentation has something to bring back.
    section(Name::hidden).show(false);
    settle();

    world.setMirror(second, world.activeMenuBarDisplay());
    settle();
    EXPECT_TRUE(monitor().isPresenting());
    EXPECT_TRUE(manager().isZenModeActive.get());
    EXPECT_TRUE(isAutomatic());
    EXPECT_EQ(states(), (States{kHide, kHide, kHide}));
    // Time for another poll while the mirroring goes on: the verdict is the same, so no second
    // line may be logged.
    time.advance(5s);
    settle();
    EXPECT_THAT(presentationLines.sinceLastLook(),
                ElementsAre("INFO Screen is being presented or shared — engaging zen mode"));

    world.setMirror(second, std::nullopt);
    settle();
    EXPECT_FALSE(manager().isZenModeActive.get());
    EXPECT_EQ(states(), (States{kShow, kShow, kHide}));
    EXPECT_THAT(presentationLines.sinceLastLook(), ElementsAre("INFO Presentation ended — withdrawing zen mode"));
}

TEST_F(PresentationMonitorTest, TheScreenSharingServiceIsFoundByThePollEveryFiveSeconds) {
    startWithSetting(true);
    sim::ApplicationDescription sharing;
    sharing.bundleIdentifier = "com.apple.screensharing";
    sharing.name = "Screen Sharing";
    sharing.processName = "screensharingd";
    sharing.activationPolicy = ActivationPolicy::prohibited;
    world.launch(sharing);
    // The launch itself brings no verdict. At 4.9 seconds nothing has changed, and 100 ms later
    // the five-second poll finds the process.
    time.advance(4900ms);
    settle();
    EXPECT_FALSE(manager().isZenModeActive.get());
    time.advance(100ms);
    settle();
    EXPECT_TRUE(manager().isZenModeActive.get());
}

TEST_F(PresentationMonitorTest, TurningTheSettingOffWithdrawsAnAutomaticZenModeSilentlyAndStopsLooking) {
    startWithSetting(true);
    world.setMirror(second, world.activeMenuBarDisplay());
    settle();
    // Takes away the line about engaging, so that the empty log at the end speaks for the
    // withdrawal alone.
    presentationLines.sinceLastLook();
    ASSERT_TRUE(isAutomatic());

    // The mirroring stays in place from here on, so a monitor still looking would switch zen mode
    // on again within the ten seconds below, which are two poll periods.
    advanced.autoZenWhileSharingScreen.set(false);
    settle();
    EXPECT_FALSE(manager().isZenModeActive.get());
    EXPECT_FALSE(monitor().isPresenting());
    EXPECT_FALSE(monitor().isMonitoring());
    time.advance(10s);
    settle();
    EXPECT_FALSE(manager().isZenModeActive.get());
    EXPECT_THAT(presentationLines.sinceLastLook(), IsEmpty());
}

TEST_F(PresentationMonitorTest, WithTheSettingOffNothingIsWatched) {
    startWithSetting(false);
    // The same mirroring engages zen mode when the setting is on, so its absence here comes from
    // the setting.
    world.setMirror(second, world.activeMenuBarDisplay());
    time.advance(10s);
    settle();
    EXPECT_FALSE(monitor().isMonitoring());
    EXPECT_FALSE(manager().isZenModeActive.get());
}

TEST_F(PresentationMonitorTest, AProcessTableThatCannotBeReadCountsAsNoScreenSharing) {
    sim::ApplicationDescription sharing;
    sharing.bundleIdentifier = "com.apple.screensharing";
    sharing.name = "Screen Sharing";
    sharing.processName = "screensharingd";
    world.launch(sharing);
    // Found before the fault is armed, so the false below comes from the failed read and not from
    // a missing process.
    EXPECT_TRUE(PresentationMonitor::isScreenSharingProcessRunning(platform.host()));

    sim::Fault fault;
    fault.call = "host.processTable";
    world.faults().arm(fault);
    // The failed read gives a plain false and no exception. The fault is used up by this call, so
    // the next one finds the process again.
    EXPECT_FALSE(PresentationMonitor::isScreenSharingProcessRunning(platform.host()));
    EXPECT_TRUE(PresentationMonitor::isScreenSharingProcessRunning(platform.host()));
}

}  // namespace
}  // namespace vell::test
