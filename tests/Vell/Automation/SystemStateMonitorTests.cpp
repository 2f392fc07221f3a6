/*
 * Checks the event-driven side of the system state monitor: applications, displays, volumes,
 * thermal state and energy mode, power and network. The tests start a monitor with chosen
 * features, let things happen on the simulated Mac, settle, and compare the snapshot, the log
 * lines or the number of publications. Together they pin down when a source runs, what stays in
 * the snapshot after it stops, and how requests arriving during a running listing are merged.
 * Several tests leave out settle() on purpose to catch work in progress.
 */
#include "Simulator/Protocol/CallNames.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/Automation/SystemStateMonitorFixture.h"

#include <gmock/gmock.h>

#include <memory>
#include <set>
#include <string>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Adds to the shared fixture the happenings these tests need on the simulated Mac, and a view of
// the monitor's log, by which a refresh can be seen even when it changes no field.
class SystemStateMonitorTest : public SystemStateMonitorFixture {
protected:

    // An application the workspace announces as it launches, and one it never announces becoming regular.
    std::string launchAnnounced(const std::string& bundleIdentifier) {
        launch(bundleIdentifier);
        return bundleIdentifier;
    }
    // Launches the application as an accessory and later makes it regular without any
    // announcement. Only a source that reads the list of applications again, by its timer or
    // because the flags were applied, can find it.
    std::string turnRegularSilently(const std::string& bundleIdentifier) {
        sim::ApplicationDescription description{.bundleIdentifier = bundleIdentifier, .name = bundleIdentifier,
                                                .activationPolicy = ActivationPolicy::accessory};
        const sim::Pid pid = world.launch(description);
        // The launch has to be dealt with while the application is still an accessory. Otherwise a
        // reading caused by the launch itself could already find it regular.
        settle();
        world.setActivationPolicy(pid, ActivationPolicy::regular);
        return bundleIdentifier;
    }
    // Does not settle, so a caller can place several mounts, or a flag change, within one running
    // listing.
    void mount(const std::string& name, bool removable = false) {
        world.mountVolume(sim::Volume{.mountPoint = "/Volumes/" + name, .name = name, .isRemovable = removable});
    }
    // Looks for the name alone, because two volumes are equal only when all their parts are.
    static bool hasVolumeNamed(const SystemState& state, const std::string& name) {
        return std::ranges::any_of(state.mountedVolumes, [&](const MountedVolume& volume) { return volume.name == name; });
    }

    // Each look returns the lines since the look before it, so a call whose result is not used
    // discards what has been logged so far.
    CategoryLogLines logLines{"SystemStateMonitor"};
};

// Each source follows only the features that need it: the same happenings reach the snapshot, or not.
TEST_F(SystemStateMonitorTest, EachSourceRunsExactlyWhileAFeatureNeedsIt) {
    // Each row gives the enabled features and, per source, whether its happening must show up. The
    // applications have two columns: an announced launch reaches both application features, while
    // a silent change is found only by the timer, which runs for "appRunning" and not for
    // "frontmostApp". The last row holds features that need none of these sources.
    const struct {
        std::set<std::string> enabled;
        bool applications;
        bool applicationTimer;
        bool displays;
        bool volumes;
        bool systemLoad;
    } cases[] = {
        {{}, false, false, false, false, false},
        {{"frontmostApp"}, true, false, false, false, false},
        {{"appRunning"}, true, true, false, false, false},
        {{"display"}, false, false, true, false, false},
        {{"externalDrive"}, false, false, false, true, false},
        {{"lowPowerMode"}, false, false, false, false, true},
        {{"thermalPressure", "schedule"}, false, false, false, false, true},
        {{"network", "vpn", "compoundConditions", "invertAction", "advancedOptions", "nearby"},
         false, false, false, false, false},
    };
    // The world lives through all the rounds, and its applications and volumes stay. The round's
    // number makes their names unique, so "Disk4" cannot be mistaken for a disk an earlier round
    // mounted.
    int round = 0;
    for (const auto& testCase : cases) {
        const std::string tag = std::to_string(++round);
        SCOPED_TRACE("case " + tag);
        standardDefaults.empty();
        // Undoes what the round before set. Otherwise the monitor could read the serious state or
        // the low energy mode at its start, and the check could not tell whether it followed the
        // change.
        world.setThermalState(ThermalState::nominal);
        world.setEnergyMode("automatic");
        startMonitor(testCase.enabled);

        const std::string announced = launchAnnounced("com.example.announced" + tag);
        const std::string silent = turnRegularSilently("com.example.silent" + tag);
        world.attachDisplay(plainDisplay());
        mount("Disk" + tag);
        world.setThermalState(ThermalState::serious);
        world.setEnergyMode("low");
        settle();
        // A little more than a second, enough for the timer of the applications to go off once.
        time.advance(std::chrono::milliseconds(1001));

        const SystemState now = state();
        EXPECT_EQ(now.runningAppBundleIDs.contains(announced), testCase.applications);
        EXPECT_EQ(now.runningAppBundleIDs.contains(silent), testCase.applicationTimer);
        // Every round attaches one more display and removes none. In the fourth round, the one
        // with "display", the start reads 4 screens and the count must follow to 5. In the fifth
        // the start reads 5, the world then has 6, and the snapshot has to stay behind.
        EXPECT_EQ(now.screenCount == static_cast<std::int64_t>(world.displays().size()), testCase.displays);
        EXPECT_EQ(hasVolumeNamed(now, "Disk" + tag), testCase.volumes);
        EXPECT_EQ(now.thermalState == ThermalState::serious, testCase.systemLoad);
        EXPECT_EQ(now.energyMode == EnergyMode::low, testCase.systemLoad);
        // Ends this round's monitor before the next round changes the world and starts its own.
        monitor.reset();
    }
}

// With no feature on, the start still reads the power, the screens and whether one is external.
TEST_F(SystemStateMonitorTest, TheStartReadsPowerAndScreensWhateverTheFeatures) {
    // Attached before the start, so the count of 2 below is the built-in panel and this display as
    // the start itself read them.
    world.attachDisplay(plainDisplay());
    world.setPowerSources({nlohmann::json{{"Type", "InternalBattery"},
                                          {"Current Capacity", 40},
                                          {"Max Capacity", 100},
                                          {"Power Source State", "Battery Power"},
                                          {"Is Charging", false}}});
    startMonitor({});
    EXPECT_EQ(state().screenCount, 2);
    EXPECT_TRUE(state().externalDisplayConnected);
    EXPECT_FALSE(state().power.isOnACPower);

    // A Mac without any power source in its list counts as running on AC power.
    world.setPowerSources({});
    settle();
    EXPECT_TRUE(state().power.isOnACPower) << "the power follows from the start on";

    // The snapshot keeps the value from the start, though the display is gone.
    world.detachDisplay(world.displays().back().id);
    settle();
    EXPECT_TRUE(state().externalDisplayConnected) << "the displays are not watched";
}

// The answer depends on which displays there are, not on how many. The built-in panel alone gives
// false, panel and external display give true, the external one alone still gives true, and no
// display at all gives false.
TEST_F(SystemStateMonitorTest, OnlyTheMacsOwnPanelIsNoExternalDisplay) {
    startMonitor({"display"});
    EXPECT_EQ(state().screenCount, 1);
    EXPECT_FALSE(state().externalDisplayConnected);
    const DisplayID external = world.attachDisplay(plainDisplay());
    settle();
    EXPECT_EQ(state().screenCount, 2);
    EXPECT_TRUE(state().externalDisplayConnected);
    world.detachDisplay(builtIn);
    settle();
    EXPECT_TRUE(state().externalDisplayConnected);
    world.detachDisplay(external);
    settle();
    EXPECT_FALSE(state().externalDisplayConnected);
}

// Mounts while a listing runs cost one more listing, not one each.
TEST_F(SystemStateMonitorTest, MountsDuringAListingAreCoalescedIntoOneMore) {
    startMonitor({"externalDrive"});
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("DEBUG External drive state refreshed: connected=false"))
        << "the start-up disk is internal";

    // The first mount starts a listing and the other two arrive while it runs, so together they
    // ask for one more. That makes two log lines for three mounts.
    mount("One");
    mount("Two");
    mount("Three", true);
    settle();
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("DEBUG External drive state refreshed: connected=true",
                                                      "DEBUG External drive state refreshed: connected=true"));
    EXPECT_TRUE(hasVolumeNamed(state(), "Three"));
    // The start-up disk is left out of the mounted volumes, which is why the set can become empty
    // further down.
    EXPECT_FALSE(hasVolumeNamed(state(), "Macintosh HD"));

    // A rename is followed like a mount. From here on the volume goes by its new name, also for
    // unmounting.
    world.renameVolume("Three", "Renamed");
    settle();
    EXPECT_TRUE(hasVolumeNamed(state(), "Renamed"));
    world.unmountVolume("One");
    world.unmountVolume("Two");
    world.unmountVolume("Renamed");
    settle();
    EXPECT_TRUE(state().mountedVolumes.empty());
    EXPECT_FALSE(state().externalDriveConnected);
}

// Switched off, the volume source drops the listing under way: the fields keep what they held.
TEST_F(SystemStateMonitorTest, SwitchingTheVolumesOffDiscardsTheListingUnderWay) {
    startMonitor({"externalDrive"});
    mount("Kept");
    settle();
    logLines.sinceLastLook();

    // The mount sets off a listing, and the feature goes off before anything settles, so its
    // result arrives when nobody wants it. The discarded listing leaves no log line either.
    mount("Dropped");
    flags->setEnabled(false, TriggerFeature::externalDrive);
    settle();
    EXPECT_TRUE(hasVolumeNamed(state(), "Kept"));
    EXPECT_FALSE(hasVolumeNamed(state(), "Dropped"));
    // "Kept" was mounted as not removable and still counts as an external drive.
    EXPECT_TRUE(state().externalDriveConnected);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());

    flags->setEnabled(true, TriggerFeature::externalDrive);
    settle();
    EXPECT_TRUE(hasVolumeNamed(state(), "Dropped")) << "switched on again, it lists at once";
}

// The applications' line tells each change once; a frontmost application without identifier counts as none.
TEST_F(SystemStateMonitorTest, TheApplicationsAreLoggedOnlyWhenTheyChange) {
    startMonitor({"frontmostApp"});
    logLines.sinceLastLook();
    const sim::Pid music = launch("com.apple.Music");
    world.activate(music);
    settle();
    EXPECT_EQ(state().frontmostAppBundleID, "com.apple.Music");
    // Looks for the line among others, because launching and activating are two changes and the
    // launch may have logged a line of its own.
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG App state refreshed: frontmost=com.apple.Music, running=1"));

    flags->setEnabled(true, TriggerFeature::schedule);
    settle();
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "refreshed again, unchanged";

    // Without an identifier the application cannot enter the set of running ones, so its launch
    // changes nothing and the count stays 1. Only its activation is logged, as a frontmost
    // application of nil.
    sim::ApplicationDescription anonymousApplication;
    anonymousApplication.name = "Anonymous";
    const sim::Pid anonymous = world.launch(anonymousApplication);
    world.activate(anonymous);
    settle();
    EXPECT_EQ(state().frontmostAppBundleID, std::nullopt);
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("DEBUG App state refreshed: frontmost=nil, running=1"));
}

// Applying the flags again refreshes what the running observers watch, though nothing announced a change.
TEST_F(SystemStateMonitorTest, ApplyingTheFlagsAgainRefreshesTheRunningSources) {
    startMonitor({"frontmostApp", "thermalPressure"});
    const std::string silent = turnRegularSilently("com.example.silent");
    settle();
    // Makes sure the application is still unknown here; otherwise finding it after the flag change
    // would prove nothing.
    ASSERT_THAT(state().runningAppBundleIDs, Not(Contains(silent)));

    // The schedule needs no source of its own. Switching it on merely makes the monitor apply its
    // flags again.
    flags->setEnabled(true, TriggerFeature::schedule);
    settle();
    EXPECT_THAT(state().runningAppBundleIDs, Contains(silent));
}

// Switched off, the event-driven fields keep their last values; switching everything off stops every source.
TEST_F(SystemStateMonitorTest, AllOffStopsEverySourceAndKeepsTheLastValues) {
    startMonitor({"appRunning", "display", "externalDrive", "thermalPressure"});
    world.setThermalState(ThermalState::serious);
    mount("Drive");
    const std::string before = launchAnnounced("com.example.before");
    settle();

    flags->disableAll();
    settle();
    // Every change here goes against what the snapshot holds, so a source still running would show
    // itself. The two seconds afterwards give the applications' timer its chance as well.
    world.setThermalState(ThermalState::nominal);
    world.unmountVolume("Drive");
    const std::string after = launchAnnounced("com.example.after");
    world.attachDisplay(plainDisplay());
    settle();
    time.advance(std::chrono::seconds(2));

    const SystemState now = state();
    EXPECT_EQ(now.thermalState, ThermalState::serious);
    EXPECT_TRUE(hasVolumeNamed(now, "Drive"));
    EXPECT_THAT(now.runningAppBundleIDs, Contains(before));
    EXPECT_THAT(now.runningAppBundleIDs, Not(Contains(after)));
    EXPECT_EQ(now.screenCount, 1);
}

// Gone, the monitor hears nothing more from what it started, and the flags' handler it left does nothing.
TEST_F(SystemStateMonitorTest, NothingReachesAMonitorThatIsGone) {
    startMonitor({"appRunning", "display", "externalDrive", "lowPowerMode"});
    // Neither this nor the flag change is settled, so a listing and a refresh can be pending when
    // the monitor is destroyed.
    mount("Late");
    flags->setEnabled(true, TriggerFeature::schedule);
    monitor.reset();

    launch("com.example.late");
    world.attachDisplay(plainDisplay());
    world.setEnergyMode("low");
    // Calls the flags' handler after the monitor is gone. Nothing is compared at the end: the late
    // events and the timer's time only have to pass without the monitor.
    flags->disableAll();
    settle();
    time.advance(std::chrono::seconds(2));
}

// The network is watched while the network or the VPN feature is on; switched off, the connection keeps its last
// value.
TEST_F(SystemStateMonitorTest, TheNetworkPathIsFollowedWhileANetworkFeatureIsOn) {
    startMonitor({"network"});
    EXPECT_TRUE(state().isNetworkConnected);
    world.setNetworkOnline(false);
    settle();
    EXPECT_FALSE(state().isNetworkConnected);

    flags->setEnabledRawValues({"schedule"});
    settle();
    // This happens while no network feature is on, so the snapshot stays at false until the VPN
    // feature starts the watching anew and reads the current state.
    world.setNetworkOnline(true);
    settle();
    EXPECT_FALSE(state().isNetworkConnected) << "the path monitor is gone";

    flags->setEnabledRawValues({"vpn"});
    settle();
    EXPECT_TRUE(state().isNetworkConnected);
    world.setNetworkOnline(false);
    settle();
    EXPECT_FALSE(state().isNetworkConnected);
}

// The snapshot is published only when it changes.
TEST_F(SystemStateMonitorTest, TheSnapshotIsPublishedOnlyOnChange) {
    startMonitor({"thermalPressure"});
    int published = 0;
    // Observing begins after the start, so its publications are not counted, and the count of 0
    // below also shows that subscribing does not call the observer. The subscription is held to
    // the end of the test to keep the counting going.
    const Subscription counting = monitor->state().observe([&](const SystemState&) { ++published; });
    flags->setEnabled(true, TriggerFeature::schedule);
    settle();
    EXPECT_EQ(published, 0) << "refreshed, unchanged";
    world.setThermalState(ThermalState::critical);
    settle();
    EXPECT_EQ(published, 1);
}

}  // namespace
}  // namespace vell::test
