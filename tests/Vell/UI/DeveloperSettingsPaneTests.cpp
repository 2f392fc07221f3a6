/*
 * Checks the developer settings pane and the live system state it lists. The row tests turn
 * hand-made readings into text, without a model or a widget. The model tests drive the refresh
 * loop in virtual time over a source that needs 5 s for an answer, so ticks, overlaps and flag
 * changes can be told apart by when a refresh began. The pane tests put real widgets over a flags
 * manager and a test defaults domain, and compare the switches with the stored array. A refresh
 * still in flight has to end before its fixture goes, so these tests close by advancing the clock.
 */
#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/UI/Settings/DeveloperSettingsPane.h"
#include "Vell/UI/Settings/LiveSystemStateModel.h"
#include "Vell/UI/Settings/LiveSystemStateRows.h"
#include "Vell/UI/Settings/LiveSystemStateSource.h"
#include "Vell/UI/Settings/TriggerSourcesSections.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Support/WidgetLookup.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Keeps the value column in row order, so a test can compare a whole reading at once or pick a row
// by its position.
std::vector<std::string> valuesOf(const LiveSystemStateReading& reading) {
    std::vector<std::string> values;
    for (const LiveSystemStateRow& row : liveSystemStateRows(reading)) values.push_back(row.value);
    return values;
}

// Labels and their order are fixed here because the other tests find rows by index: 7 is Wi-Fi
// SSID, 8 Bluetooth, 14 Displays and 19 Location. A row inserted in the middle shifts those
// numbers.
TEST(LiveSystemStateRowsTest, TheDefaultSnapshotReadsAsTheLabelsSayWithTheGatesClosed) {
    std::vector<std::string> labels;
    for (const LiveSystemStateRow& row : liveSystemStateRows({})) labels.push_back(row.label);
    EXPECT_THAT(labels, ElementsAre("Battery", "Power source", "Charging", "Frontmost app", "Running apps", "Network",
                                    "VPN", "Wi-Fi SSID", "Bluetooth", "Audio output", "Energy Mode", "Thermal state",
                                    "Camera in use", "Microphone in use", "Displays", "External drive",
                                    "Mounted volumes", "Focus active", "Focus Filter profile", "Location"));
    // High Power Mode is declared supported to get the bare energy text; the next test shows the
    // suffix added without it. Five rows ask for a flag although there are four gates, since
    // recordingDevices covers both the camera and the microphone.
    EXPECT_THAT(valuesOf({.supportsHighPowerMode = true}),
                ElementsAre("No battery", "AC power", "No", "\u2014", "0", "Connected", "Inactive",
                            "Enable flag to read", "Enable flag to read", "\u2014", "Automatic", "Nominal",
                            "Enable flag to read", "Enable flag to read", "1", "Not mounted", "\u2014", "No", "\u2014",
                            "Enable flag to read"));
}

// The first half fills nearly the whole snapshot and compares all the rows; the second varies just
// battery, Wi-Fi and location. With the gates open, the texts come from the data and the
// permission.
TEST(LiveSystemStateRowsTest, EachRowsTextFollowsItsSnapshotAndTheOpenGatesAsATable) {
    const std::set<std::string> allGates{"wifiSSID", "bluetooth", "recordingDevices", "location"};
    SystemState busy;
    // The half shows the rounding: 50.5 reads "51%", where rounding to the even neighbour would
    // give 50.
    busy.power = {.batteryPercentage = 50.5, .isOnACPower = false, .isCharging = true};
    busy.frontmostAppBundleID = "com.apple.Safari";
    busy.runningAppBundleIDs = {"a", "b", "c"};
    busy.isNetworkConnected = false;
    busy.isVPNActive = true;
    busy.wifiSSID = "Home";
    // Given out of order, as are the volumes below, because both rows list their names sorted.
    busy.connectedBluetoothDeviceNames = {"Mouse", "AirPods", "Keyboard"};
    busy.audioOutputDeviceName = "Speakers";
    busy.energyMode = EnergyMode::low;
    busy.thermalState = ThermalState::serious;
    busy.isCameraInUse = true;
    busy.screenCount = 2;
    busy.externalDisplayConnected = true;
    busy.externalDriveConnected = true;
    busy.mountedVolumes = {{.name = "Backup"}, {.name = "Archive"}};
    busy.isFocusActive = true;
    busy.activeFocusModeName = "Work";
    // This latitude must not reach the Location row: the text expected there, "48.1372, 11.5761",
    // comes from the reading's own currentLocation, rounded to four decimals.
    busy.currentLatitude = 1;
    EXPECT_THAT(valuesOf({.state = busy, .enabledRawValues = allGates, .supportsHighPowerMode = false,
                          .locationPermission = LocationAuthorizationStatus::authorized,
                          .currentLocation = LocationCoordinate{48.137154, 11.576124}}),
                ElementsAre("51%", "Battery", "Yes", "com.apple.Safari", "3", "Offline", "Active", "Home",
                            "AirPods, Keyboard, Mouse", "Speakers", "Low Power (no High Power Mode on this Mac)",
                            "Serious", "Yes", "No", "2 (external connected)", "Mounted", "Archive, Backup", "Yes",
                            "Work", "48.1372, 11.5761"));

    // Location permission also decides the Wi-Fi text while no network name is known. Restricted
    // reads like denied, yet in the last case a known position is shown all the same: -33.86786
    // becomes "-33.8679" whatever the permission says.
    const struct {
        std::optional<double> battery;
        std::optional<std::string> ssid;
        LocationAuthorizationStatus permission;
        std::optional<LocationCoordinate> fix;
        const char* batteryText;
        const char* wifiText;
        const char* locationText;
    } cases[] = {
        {99.5, "", LocationAuthorizationStatus::authorized, {}, "100%", "No Wi-Fi network (or Wi-Fi off)", "Locating\u2026"},
        {0.4, {}, LocationAuthorizationStatus::notDetermined, {}, "0%", "Awaiting Location permission\u2026",
         "Awaiting Location permission\u2026"},
        {100, {}, LocationAuthorizationStatus::denied, {}, "100%",
         "Location denied \u2014 enable in System Settings \u25B8 Privacy & Security \u25B8 Location Services",
         "Location denied \u2014 enable in System Settings \u25B8 Privacy & Security \u25B8 Location Services"},
        {{}, {}, LocationAuthorizationStatus::restricted, LocationCoordinate{-33.86786, 151.20732}, "No battery",
         "Location denied \u2014 enable in System Settings \u25B8 Privacy & Security \u25B8 Location Services",
         "-33.8679, 151.2073"},
    };
    for (const auto& each : cases) {
        SystemState state;
        state.power.batteryPercentage = each.battery;
        state.wifiSSID = each.ssid;
        const auto values = valuesOf({.state = state, .enabledRawValues = allGates, .supportsHighPowerMode = true,
                                      .locationPermission = each.permission, .currentLocation = each.fix});
        // Positions in the label list: 0 is Battery, 7 Wi-Fi SSID and 19 Location.
        EXPECT_EQ(values[0], each.batteryText);
        EXPECT_EQ(values[7], each.wifiText);
        EXPECT_EQ(values[19], each.locationText);
    }
}

// A source whose every refresh takes 5 s, recording when each began.
class SlowLiveSource final : public LiveSystemStateSource {
public:
    // The start is recorded before the wait and the count is read after it. As long as refreshes
    // don't overlap, screenCount therefore numbers the refresh that made the snapshot: 1 for the
    // first, 2 for the second. The source is used again after the sleep, so it must outlive a
    // refresh in flight.
    Task<SystemState> refreshLiveState() override {
        started.push_back(ContinuousClock::now());
        co_await sleep(5s);
        SystemState state;
        state.screenCount = static_cast<std::int64_t>(started.size());
        co_return state;
    }
    // Counts the requests and provides nothing, so permission and position stay the same
    // throughout a test.
    void ensureLocationProvider() override { ++locationRequests; }
    LocationAuthorizationStatus locationPermission() override { return LocationAuthorizationStatus::notDetermined; }
    std::optional<LocationCoordinate> currentLocation() override { return std::nullopt; }
    bool supportsHighPowerMode() override { return true; }

    std::vector<ContinuousInstant> started;
    int locationRequests = 0;
};

// The model is built from the members above it, so it comes last and is destroyed before them.
class LiveSystemStateModelTest : public test::VirtualTimeFixture {
protected:
    test::FreshStandardDefaults standardDefaults;
    TriggerFeatureFlagsManager flags{standardDefaults.defaults()};
    SlowLiveSource source;
    LiveSystemStateModel model{source, flags, loop};
};

// The refresh begun at 0 s runs until 5 s, so the ticks at 2 and 4 s find it in flight. The tick
// at 6 s begins the second, which runs until 11 s and is still under way when the test looks at 9
// s.
TEST_F(LiveSystemStateModelTest, OneRefreshAtATimeOnAppearingAndOnTheTicksThatFindNoneInFlight) {
    const ContinuousInstant start = ContinuousClock::now();
    model.appear();
    time.advance(9s);
    ASSERT_EQ(source.started.size(), 2u);
    EXPECT_EQ(source.started[0] - start, 0s);
    EXPECT_EQ(source.started[1] - start, 6s) << "the ticks at 2 and 4 s were dropped";
    EXPECT_EQ(model.liveState().screenCount, 1) << "the first snapshot, whole";
    EXPECT_EQ(source.locationRequests, 0);

    // Leaving at 9 s stops the ticks but doesn't cancel the refresh begun at 6 s; its snapshot
    // still arrives at 11 s.
    model.disappear();
    time.advance(10s);
    EXPECT_EQ(source.started.size(), 2u) << "no tick once gone";
    EXPECT_EQ(model.liveState().screenCount, 2) << "the refresh in flight finished";
}

// What counts is one yes or no answer: is Wi-Fi or location on? A turn of that answer refreshes,
// and a turn to yes asks for the provider as well. Changes that leave the answer as it was do
// neither.
TEST_F(LiveSystemStateModelTest, TheLocationProviderIsAskedForWhenWiFiOrLocationTurnsOnAndThatAnswerRefreshes) {
    flags.setEnabled(true, TriggerFeature::wifiSSID);
    model.appear();
    EXPECT_EQ(source.locationRequests, 1);
    // At 5.5 s the first refresh has ended and the next tick is not yet due, so a new start could
    // only come from the flag changes.
    time.advance(5500ms);
    flags.setEnabled(true, TriggerFeature::location);
    flags.setEnabled(true, TriggerFeature::bluetooth);
    time.runUntilIdle();
    EXPECT_EQ(source.locationRequests, 1) << "the answer stayed yes";
    EXPECT_EQ(source.started.size(), 1u) << "other changes refresh nothing at once";
    flags.disableAll();
    time.runUntilIdle();
    EXPECT_EQ(source.started.size(), 2u) << "the answer turned no: a refresh";
    // The refresh begun at 5.5 s ends at 10.5 s. Moving on to 11.5 s gets past it, so it can't
    // hold back the one expected next.
    time.advance(6s);
    flags.setEnabled(true, TriggerFeature::location);
    time.runUntilIdle();
    EXPECT_EQ(source.locationRequests, 2);
    EXPECT_EQ(source.started.size(), 3u);
    // The third refresh is still waiting in the source; 5 s let it end while the source exists.
    model.disappear();
    time.advance(5s);
}

// The pane over a real flags manager on a test domain, its live state from the slow source, laid out offscreen.
class DeveloperSettingsPaneTest : public test::VirtualTimeFixture {
protected:
    // Handling the events after show() lets the pane appear and begin its first refresh before a
    // test looks at it.
    std::unique_ptr<DeveloperSettingsPane> makePane() {
        auto pane = std::make_unique<DeveloperSettingsPane>(
            DeveloperSettingsPaneDependencies{.flags = flags, .liveState = source, .loop = loop});
        pane->resize(760, 900);
        pane->show();
        QCoreApplication::processEvents();
        return pane;
    }
    template <class Widget = QWidget>
    static Widget& part(const QWidget& root, const char* name) {
        return test::namedPart<Widget>(root, name);
    }
    // Reads the raw strings from the defaults and not through the manager, so values that name no
    // known source are seen too. A missing key and an empty array both give an empty list.
    std::vector<std::string> stored() const {
        std::vector<std::string> raw;
        if (const auto array = defaults().arrayValue("TriggerFeatureFlags")) {
            for (const PlistValue& value : *array) if (const auto* text = value.getIf<std::string>()) raw.push_back(*text);
        }
        return raw;
    }
    UserDefaults& defaults() const { return standardDefaults.defaults(); }
    // The pane goes; the refresh it left in flight ends on its own.
    void letTheRefreshFinishWithout(std::unique_ptr<DeveloperSettingsPane>& pane) {
        // Five seconds are enough for a refresh begun at any time before this, since that is how
        // long the source takes.
        pane.reset();
        time.advance(5s);
    }

    // Declared first, because widgets can be made only once an application object exists.
    QApplication& application = test::offscreenApplication();
    test::FreshStandardDefaults standardDefaults;
    SlowLiveSource source;
    // The stored value is written inside the initializer so that it is there before the manager is
    // made over these defaults.
    std::unique_ptr<TriggerFeatureFlagsManager> made = [this] {
        defaults().set("TriggerFeatureFlags", PlistValue(PlistArray{PlistValue(std::string("retiredSource"))}));
        return std::make_unique<TriggerFeatureFlagsManager>(defaults());
    }();
    TriggerFeatureFlagsManager& flags = *made;
};

// The change handler counts how often the set changes: once for a switch, and once for All Off,
// however many values that clears.
TEST_F(DeveloperSettingsPaneTest, EachSwitchStoresTheWholeSetOnceAndAllOffEmptiesItLeavingNoSourceOn) {
    int handled = 0;
    const Subscription handler = flags.addChangeHandler([&] { ++handled; });
    auto pane = makePane();
    EXPECT_EQ(pane->findChildren<QCheckBox*>().size(), 22) << "the menu option and a switch a source";
    auto& allOff = part<QPushButton>(*pane, "triggerSourcesAllOff");
    EXPECT_TRUE(allOff.isEnabled()) << "a stored value that names no source";

    part<QCheckBox>(*pane, "lowPowerMode").click();
    // Switching a source on keeps the stored value the manager has no source for; only All Off
    // removes it.
    EXPECT_THAT(stored(), UnorderedElementsAre("retiredSource", "lowPowerMode"));
    EXPECT_EQ(handled, 1);
    part<QCheckBox>(*pane, "bluetooth").click();
    EXPECT_EQ(handled, 2);
    allOff.click();
    EXPECT_THAT(stored(), ElementsAre());
    EXPECT_EQ(handled, 3);
    EXPECT_FALSE(allOff.isEnabled());
    EXPECT_FALSE(part<QCheckBox>(*pane, "lowPowerMode").isChecked());

    part<QCheckBox>(*pane, "showTriggerFeatureFlagsAllOffMenuItem").click();
    EXPECT_EQ(defaults().boolValue("ShowTriggerFeatureFlagsAllOffMenuItem"), true);
    letTheRefreshFinishWithout(pane);
}

TEST_F(DeveloperSettingsPaneTest, TheBadgesAndTheGatedRowsFollowTheSourcesAtOnce) {
    EXPECT_EQ(triggerFeatureBadge(TriggerFeature::vpn), "Untested");
    EXPECT_EQ(triggerFeatureBadge(TriggerFeature::attentionSeeking), "Experimental");
    EXPECT_EQ(triggerFeatureBadge(TriggerFeature::energyMode), std::nullopt);
    auto pane = makePane();
    EXPECT_EQ(pane->findChildren<QLabel*>("triggerSourceBadge").size(), 8);
    // Finds the label anew at each call, so the check doesn't depend on the pane keeping the same
    // label objects. Index 8 is the Bluetooth row.
    const auto bluetooth = [&] { return pane->findChildren<QLabel*>("liveStateValue").at(8)->text(); };
    EXPECT_EQ(bluetooth(), "Enable flag to read");
    flags.setEnabled(true, TriggerFeature::bluetooth);
    // The clock hasn't moved, so the new text comes from the opened gate over the snapshot already
    // held, which names no device.
    EXPECT_EQ(bluetooth(), "\u2014") << "at once, before the next snapshot";
    EXPECT_TRUE(part<QCheckBox>(*pane, "bluetooth").isChecked());
    time.advance(5s);
    EXPECT_EQ(pane->findChildren<QLabel*>("liveStateValue").at(14)->text(), "1") << "the first snapshot shown";
    letTheRefreshFinishWithout(pane);
}

}  // namespace
}  // namespace vell
