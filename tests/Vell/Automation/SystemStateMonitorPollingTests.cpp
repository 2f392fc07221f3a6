/*
 * Drives a system state monitor against a simulated Mac and checks the snapshot fields it fills by
 * polling and by following the location. Each test sets up the simulated world, starts the monitor
 * with a set of features, then changes the world, the flags or the simulated time. A call to
 * settle() lets the work so started finish before state() is read; where a test leaves it out, it
 * wants work still under way. One test uses the location provider directly, without starting a
 * monitor.
 */
#include "Simulator/Protocol/CallNames.h"
#include "Vell/Automation/LocationProvider.h"
#include "tests/Vell/Automation/SystemStateMonitorFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <mutex>
#include <string>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One millisecond past the five seconds at which the poll falls due, so one advance by this much
// crosses one poll, and twice as much, 10002 ms, crosses two.
constexpr auto kOnePoll = std::chrono::milliseconds(5001);

// A monitor on the simulated Mac, whose polled and located fields the tests follow.
class PolledSystemStateTest : public SystemStateMonitorFixture {
protected:
    // Settling here delivers the changed permission before the caller's next line, so the checks
    // that follow see its effect and not the state before it.
    void decide(sim::AskedPermission permission, sim::PermissionDecision decision) {
        world.decidePermission(permission, vellIdentity().bundleIdentifier, decision);
        settle();
    }
    // The entry expected in the world's list of prompts: the permission together with the
    // identifier of the application that asked for it.
    std::pair<sim::AskedPermission, std::string> promptFor(sim::AskedPermission permission) const {
        return {permission, vellIdentity().bundleIdentifier};
    }
    // Everything the polled features read, set on the Mac.
    void giveTheMacEveryPolledCondition() {
        // A reference and not a copy: what is written through it changes the simulated Mac itself.
        sim::PolledSystemState& mac = world.polledState();
        mac.setAudioOutput("AirPods Pro");
        mac.vpnInterface = "utun3";
        mac.wiFi = sim::WiFiInterface{.ssid = "Home"};
        mac.setCameraInUse(true);
        mac.setMicrophoneInUse(true);
        mac.bluetoothDevices = {{"AirPods Pro", true}};
        mac.isFocusOn = true;
        // Focus being on is not enough for the field to be filled, since the monitor also needs
        // the authorization. Nothing settles here, as the caller starts its monitor afterwards.
        world.decidePermission(sim::AskedPermission::focusStatus, vellIdentity().bundleIdentifier,
                               sim::PermissionDecision::authorized);
    }

};

// With no feature on the start's polled refresh leaves every polled field empty; each feature fills its own,
// the poll follows the Mac, and a feature switched off is cleared at once.
TEST_F(PolledSystemStateTest, EachPolledFieldFollowsItsFeatureAndClearsWhenItGoesOff) {
    giveTheMacEveryPolledCondition();
    startMonitor({});
    // Compares the whole snapshot with a default one, so a value in any field fails the test. The
    // power is taken over from the snapshot itself, because the start reads it even with no
    // feature on.
    EXPECT_EQ(state(), SystemState{.power = state().power}) << "nothing polled";

    // The given set replaces the one before it. The fields are filled after settling alone,
    // without any time passing, so switching a feature on reads at once instead of waiting for the
    // next poll.
    flags->setEnabledRawValues({"audioOutput", "vpn", "wifiSSID", "focusMode", "recordingDevices", "bluetooth"});
    settle();
    const SystemState polled = state();
    EXPECT_EQ(polled.audioOutputDeviceName, "AirPods Pro");
    EXPECT_TRUE(polled.isVPNActive);
    EXPECT_EQ(polled.wifiSSID, "Home");
    EXPECT_TRUE(polled.isFocusActive);
    EXPECT_TRUE(polled.isCameraInUse);
    EXPECT_TRUE(polled.isMicrophoneInUse);
    EXPECT_THAT(polled.connectedBluetoothDeviceNames, ElementsAre("AirPods Pro"));

    // Both changes are made silently on the Mac. After four seconds the old name must still stand;
    // the fifth second brings the poll that finds the new one.
    world.polledState().setAudioOutput("MacBook Pro Speakers");
    world.polledState().setBluetoothDevice("AirPods Pro", false);
    time.advance(std::chrono::seconds(4));
    EXPECT_EQ(state().audioOutputDeviceName, "AirPods Pro") << "not before the poll";
    time.advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(state().audioOutputDeviceName, "MacBook Pro Speakers");
    EXPECT_THAT(state().connectedBluetoothDeviceNames, IsEmpty());

    // The device is connected again first, so that the empty list below can come only from
    // clearing the field and not from what the Mac would report.
    world.polledState().setBluetoothDevice("AirPods Pro", true);
    flags->setEnabledRawValues({"wifiSSID"});
    settle();
    const SystemState cleared = state();
    EXPECT_EQ(cleared.audioOutputDeviceName, std::nullopt);
    EXPECT_FALSE(cleared.isVPNActive);
    EXPECT_EQ(cleared.wifiSSID, "Home");
    EXPECT_FALSE(cleared.isFocusActive);
    EXPECT_FALSE(cleared.isCameraInUse);
    EXPECT_FALSE(cleared.isMicrophoneInUse);
    EXPECT_THAT(cleared.connectedBluetoothDeviceNames, IsEmpty());

    // The schedule feature reads nothing by polling. The network is renamed as well, so a poll
    // still running would show "Office", and a field left uncleared would show "Home".
    flags->setEnabledRawValues({"schedule"});
    settle();
    world.polledState().wiFi = sim::WiFiInterface{.ssid = "Office"};
    time.advance(kOnePoll * 2);
    EXPECT_EQ(state().wifiSSID, std::nullopt) << "no poll runs without a polled feature";
}

// Bluetooth listings asked for while one runs are coalesced into exactly one more.
TEST_F(PolledSystemStateTest, BluetoothListingsAskedMeanwhileAreCoalescedIntoOneMore) {
    world.polledState().bluetoothDevices = {{"Keyboard", true}};
    startMonitor({"bluetooth"});
    EXPECT_THAT(state().connectedBluetoothDeviceNames, ElementsAre("Keyboard"));

    // The first two listings fail, so only a third would show the device.
    {
        // The faults are armed under the world's mutex, and the inner scope releases it before the
        // test goes on to use the world and the flags.
        std::lock_guard lock(world.mutex());
        world.faults().arm({.call = sim::callNames::system::bluetoothPairedDevices, .errorCode = 5, .times = 2});
    }
    // Each flag change applies the flags and thereby asks for a listing. Without settling in
    // between, the first starts one and the other two fall into its run, which makes two listings
    // in all. Both meet the armed failures. Were each request served by itself, the third would
    // succeed and show "Headphones".
    world.polledState().bluetoothDevices = {{"Headphones", true}};
    flags->setEnabled(true, TriggerFeature::schedule);
    flags->setEnabled(true, TriggerFeature::invertAction);
    flags->setEnabled(true, TriggerFeature::advancedOptions);
    settle();
    // A failed listing empties the field; "Keyboard" from the start does not stay.
    EXPECT_THAT(state().connectedBluetoothDeviceNames, IsEmpty()) << "the listing and the one after it failed";

    // The two failures are used up, so the listing of the next poll succeeds.
    time.advance(kOnePoll);
    settle();
    EXPECT_THAT(state().connectedBluetoothDeviceNames, ElementsAre("Headphones"));
}

// The location is read while the location feature is on and the Mac allows it; switched off, it is forgotten.
TEST_F(PolledSystemStateTest, TheLocationFollowsItsFeatureAndItsAuthorization) {
    startMonitor({"wifiSSID"});
    EXPECT_THAT(world.permissionPrompts(), ElementsAre(promptFor(sim::AskedPermission::location)))
        << "the Wi-Fi's provider asks once";
    decide(sim::AskedPermission::location, sim::PermissionDecision::authorized);
    // The permission is granted and the simulated Mac has a location from the start, so only the
    // missing location feature keeps the field empty.
    time.advance(kOnePoll);
    EXPECT_EQ(state().currentLatitude, std::nullopt) << "no updates for the Wi-Fi alone";

    flags->setEnabled(true, TriggerFeature::location);
    settle();
    time.advance(kOnePoll);
    settle();
    EXPECT_EQ(state().currentLatitude, 37.3349);
    EXPECT_EQ(state().currentLongitude, -122.009);

    // The fix and the failure, which an empty location stands for, follow each other before the
    // next poll. The later failure must not erase the fix that came before it.
    world.setLocation(sim::LocationFix{.latitude = 48.8584, .longitude = 2.2945});
    world.setLocation(std::nullopt);
    time.advance(kOnePoll);
    settle();
    EXPECT_EQ(state().currentLatitude, 48.8584) << "a failure keeps the last fix";

    flags->setEnabled(false, TriggerFeature::location);
    settle();
    EXPECT_EQ(state().currentLatitude, std::nullopt);
    EXPECT_EQ(state().currentLongitude, std::nullopt);
    // Still the one prompt from the start: switching the location feature on did not ask a second
    // time.
    EXPECT_THAT(world.permissionPrompts(), ElementsAre(promptFor(sim::AskedPermission::location)));
}

// Focus authorization is asked once the Focus feature is on, and only while never decided.
TEST_F(PolledSystemStateTest, TheFocusFeatureAsksForAuthorizationWhileUndecided) {
    startMonitor({"focusMode"});
    // A refusal is a decision too, so applying the flags again on the next line must not bring a
    // second prompt.
    decide(sim::AskedPermission::focusStatus, sim::PermissionDecision::denied);
    flags->setEnabled(true, TriggerFeature::schedule);
    settle();
    EXPECT_THAT(world.permissionPrompts(), ElementsAre(promptFor(sim::AskedPermission::focusStatus)));

    world.polledState().isFocusOn = true;
    decide(sim::AskedPermission::focusStatus, sim::PermissionDecision::authorized);
    time.advance(kOnePoll);
    settle();
    EXPECT_TRUE(state().isFocusActive) << "a granted authorization shows at the next poll";
}

// The provider's answers to what its manager tells it: updates stop on a lost authorization and come back
// only when started again.
TEST_F(PolledSystemStateTest, TheLocationProviderKeepsTheLastFixAndStopsWhenNoLongerAllowed) {
    decide(sim::AskedPermission::location, sim::PermissionDecision::authorized);
    // Permission and fix are both there, yet the provider reports no location until startUpdates()
    // is called.
    LocationProvider provider(platform.locationServices());
    world.setLocation(sim::LocationFix{.latitude = 1, .longitude = 2});
    settle();
    EXPECT_EQ(provider.currentLocation(), std::nullopt) << "not updating";
    decide(sim::AskedPermission::location, sim::PermissionDecision::denied);
    EXPECT_FALSE(provider.isUpdating()) << "a change while not updating does nothing";

    decide(sim::AskedPermission::location, sim::PermissionDecision::authorized);
    provider.startUpdates();
    settle();
    EXPECT_EQ(provider.currentLocation(), (LocationCoordinate{.latitude = 1, .longitude = 2}));

    const struct {
        const char* what;
        sim::PermissionDecision decision;
        bool updating;
    } changes[] = {
        {"undecided while the prompt is open", sim::PermissionDecision::notDetermined, false},
        {"denied", sim::PermissionDecision::denied, false},
    };
    // Each round starts the updates anew, because the round before left the provider stopped. The
    // assertion makes sure there is a fix to lose; without it the empty location afterwards would
    // prove nothing.
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        decide(sim::AskedPermission::location, sim::PermissionDecision::authorized);
        provider.startUpdates();
        settle();
        ASSERT_TRUE(provider.currentLocation().has_value());
        decide(sim::AskedPermission::location, change.decision);
        EXPECT_EQ(provider.isUpdating(), change.updating);
        EXPECT_EQ(provider.currentLocation(), std::nullopt);
        decide(sim::AskedPermission::location, sim::PermissionDecision::authorized);
        // A new fix under a restored permission: a provider that resumed by itself would now
        // report it.
        world.setLocation(sim::LocationFix{.latitude = 3, .longitude = 4});
        settle();
        EXPECT_FALSE(provider.isUpdating()) << "never restarted by itself";
        EXPECT_EQ(provider.currentLocation(), std::nullopt);
        // Puts the first fix back, so that the next round starts from the same location.
        world.setLocation(sim::LocationFix{.latitude = 1, .longitude = 2});
    }
}

// Gone, the monitor hears nothing of its poll, its listings or its provider.
TEST_F(PolledSystemStateTest, NothingPolledReachesAMonitorThatIsGone) {
    decide(sim::AskedPermission::location, sim::PermissionDecision::authorized);
    startMonitor({"bluetooth", "location", "audioOutput"});
    // Not settled on purpose, so the refresh this asks for can still be under way when the monitor
    // is destroyed on the next line. The new location and the two polls after that are further
    // deliveries that must find no monitor. The test compares nothing; it passes when they all run
    // through.
    flags->setEnabled(true, TriggerFeature::schedule);
    monitor.reset();
    world.setLocation(sim::LocationFix{.latitude = 5, .longitude = 6});
    settle();
    time.advance(kOnePoll * 2);
}

}  // namespace
}  // namespace vell::test
