/*
 * Checks when a condition holds for a given snapshot of the system. Each row pairs a condition
 * with a function that alters a default SystemState; expectSatisfaction applies it to a fresh
 * state and asks the condition for its answer at one fixed instant, under the calendar of the
 * call. The small builders at the top make the changes that several rows need, and one-off changes
 * are lambdas in the rows. A second test repeats some text comparisons under Turkish and English
 * calendars, because the locale can change the answer.
 */
#include "Vell/Automation/SystemState.h"
#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Automation/UserCalendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using StateChange = std::function<void(SystemState&)>;

// A Friday noon in UTC, inside no schedule of the table.
const WallInstant kFridayNoon = std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours{12};

// For rows that test missing facts. The rows using it show what the default snapshot holds: it is
// on AC power and has no battery percentage, location, script outcome or image hash.
StateChange unchangedState() {
    return [](SystemState&) {};
}
// Sets the percentage and leaves the power source alone. At a threshold of 20, a charge of 20 is
// not below but is at or above; 19.9 is below. Thresholds are not clamped: 100 counts as below
// 150, which would fail if 150 were cut to 100.
StateChange withBattery(double percentage) {
    return [percentage](SystemState& state) { state.power.batteryPercentage = percentage; };
}
// Takes a list because some rows need several volumes at once, to show that one match among them
// is enough or that none of them qualifies.
StateChange withVolumes(std::vector<MountedVolume> mounted) {
    // The list is captured by value, since the function runs long after the parameter is gone.
    return [mounted](SystemState& state) { state.mountedVolumes.insert(mounted.begin(), mounted.end()); };
}
// Sets both coordinates, as a position with only one of them must not match; the row for that case
// sets the latitude by itself. A latitude of 95 is no place on Earth and must not match either.
StateChange withLocation(double latitude, double longitude) {
    // Distance must be less than the radius, so a radius of 0 fails even at the centre. The rows
    // at one degree of latitude bracket the ellipsoid's 110 574 m with radii of 110 570 and 110
    // 580; a spherical formula would give 111 195 and fail the second.
    return [=](SystemState& state) {
        state.currentLatitude = latitude;
        state.currentLongitude = longitude;
    };
}
// The mode of the snapshot, not the condition of the same name in the conditions namespace. A
// condition can ask for notLow, which is no single mode: automatic and high both satisfy it.
StateChange withEnergy(vell::EnergyMode mode) {
    return [mode](SystemState& state) { state.energyMode = mode; };
}
// A thermal condition names the lowest level that satisfies it, so serious holds at serious and
// critical but not at fair. At the default level not even fair holds.
StateChange withThermal(ThermalState level) {
    return [level](SystemState& state) { state.thermalState = level; };
}
// Outcomes are stored under the exact path, while the condition trims its own path before the
// lookup: one written with a leading space and a trailing tab still finds /s.sh.
StateChange withScript(std::string path, ScriptOutcome outcome) {
    // The outcome lists exit code, output and the expected texts already matched. With no expected
    // text, exit code 0 decides. With one, the output must contain it in either case or the
    // matched list must hold it, and the exit code no longer counts, so exit 1 with READY found
    // still holds. A single space is a real expected text; trimmed to nothing, it would pass on
    // exit 0.
    return [=](SystemState& state) { state.scriptOutcomes[path] = outcome; };
}
// Both hashes belong to the item a:b, the one that the image rows watch. The order of the
// arguments follows the two reference hashes of ImageChanged.
StateChange withHashes(std::uint64_t perceptual, std::uint64_t exact) {
    return [=](SystemState& state) {
        // Compared by the number of differing bits, where more than 6 means changed: 0b111111
        // against 0 differs in 6 and does not hold, 0b1111111 differs in 7 and does.
        state.imageHashes["a:b"] = perceptual;
        // Compared for equality, and read only in exact mode. The row without a mode relies on
        // this: its exact hashes 5 and 0 differ, yet its perceptual ones are 1 bit apart, so it
        // does not hold. A missing hash on either side means unchanged, not changed.
        state.exactImageHashes["a:b"] = exact;
    };
}

// One case of the table. The order of the fields matters, as the rows are written as plain brace
// lists.
struct SatisfactionRow {
    const char* name;
    TriggerCondition condition;
    // Called once on a default state, so it needs to set just the facts that its row is about.
    StateChange change;
    bool holds;
};

// The calendar is a parameter because it settles both the day and minute of a schedule and the
// caseless comparison of some texts.
void expectSatisfaction(const std::vector<SatisfactionRow>& rows, const UserCalendar& calendar) {
    for (const SatisfactionRow& row : rows) {
        // Has to be new for each row, or facts would leak into the next ones. An exact hash of 9
        // left over from an earlier row would make the exact image row without a current hash
        // hold, as 9 differs from its reference 1.
        SystemState state;
        row.change(state);
        // Noon is minute 720 of a Friday, so the window from 700 to 740 holds daily but not when
        // limited to Mondays, and the one from 540 to 600 is over.
        EXPECT_EQ(row.condition.isSatisfied(state, kFridayNoon, calendar), row.holds) << row.name;
    }
}

// Besides a plain match, most facts have rows for a missing or empty value. An empty text in a
// condition must not hold even if the snapshot has the same empty text, or an unfinished condition
// would fire.
TEST(TriggerConditionSatisfactionTest, EachConditionReadsItsFactsOfTheSnapshot) {
    // The last two flags tell removable and network volumes apart. This one is removable and
    // local, the only one of the three that satisfies the removable drive condition. It does not
    // satisfy the external drive condition, which a mounted volume alone cannot make true.
    const MountedVolume usbStick{"Stick", "AB-CD", true, false};
    // Flagged as removable as well, so the rows prove that being a network volume rules it out as
    // a removable drive. It cannot be found by name either, but it can by its UUID.
    const MountedVolume share{"Backup", "EF-01", true, true};
    // Has neither flag and is mounted next to the others to show that it triggers neither the
    // removable nor the network condition.
    const MountedVolume internal{"Data", "23-45", false, false};
    // The Brandenburg Gate and the Reichstag, about 280 m apart.
    const TriggerCondition nearGate{cnd::NearLocation{52.516275, 13.377704, 500, "ignored"}};
    // Texts are matched in different ways. Bundle and item identifiers must be equal, so com.A is
    // not com.a and a:b:1 is not a:b. A Wi-Fi name ignores case but must be whole. Bluetooth and
    // audio names need only contain the text, and for Bluetooth one matching device is enough.
    // Volume texts are trimmed before a whole, caseless comparison.
    expectSatisfaction(
        {
            {"battery below, no percentage", {cnd::BatteryBelow{20}}, unchangedState(), false},
            {"battery at or above, no percentage", {cnd::BatteryAtOrAbove{0}}, unchangedState(), false},
            {"battery below, at the threshold", {cnd::BatteryBelow{20}}, withBattery(20), false},
            {"battery at or above, at the threshold", {cnd::BatteryAtOrAbove{20}}, withBattery(20), true},
            {"battery below, under it", {cnd::BatteryBelow{20}}, withBattery(19.9), true},
            {"battery below a threshold out of range", {cnd::BatteryBelow{150}}, withBattery(100), true},
            {"on AC power", {cnd::OnACPower{}}, unchangedState(), true},
            {"on battery power while on AC", {cnd::OnBatteryPower{}}, unchangedState(), false},
            {"on battery power", {cnd::OnBatteryPower{}}, [](SystemState& s) { s.power.isOnACPower = false; }, true},
            {"charging", {cnd::Charging{}}, [](SystemState& s) { s.power.isCharging = true; }, true},
            {"frontmost app", {cnd::FrontmostApp{"com.a"}}, [](SystemState& s) { s.frontmostAppBundleID = "com.a"; }, true},
            {"frontmost app, another case", {cnd::FrontmostApp{"com.a"}},
             [](SystemState& s) { s.frontmostAppBundleID = "com.A"; }, false},
            {"frontmost app, none in front", {cnd::FrontmostApp{"com.a"}}, unchangedState(), false},
            {"frontmost app, empty identifier", {cnd::FrontmostApp{""}},
             [](SystemState& s) { s.frontmostAppBundleID = ""; }, false},
            {"app running", {cnd::AppRunning{"com.a"}}, [](SystemState& s) { s.runningAppBundleIDs = {"com.b", "com.a"}; },
             true},
            {"app running, empty identifier", {cnd::AppRunning{""}}, [](SystemState& s) { s.runningAppBundleIDs = {""}; },
             false},
            {"network", {cnd::NetworkConnected{}}, [](SystemState& s) { s.isNetworkConnected = false; }, false},
            {"VPN", {cnd::VPNActive{}}, [](SystemState& s) { s.isVPNActive = true; }, true},
            {"Wi-Fi ignoring case", {cnd::WifiSSID{"home NET"}}, [](SystemState& s) { s.wifiSSID = "Home Net"; }, true},
            {"Wi-Fi, a part of the name", {cnd::WifiSSID{"Home"}}, [](SystemState& s) { s.wifiSSID = "Home Net"; }, false},
            {"Wi-Fi, none joined", {cnd::WifiSSID{"Home"}}, unchangedState(), false},
            {"Wi-Fi, empty name", {cnd::WifiSSID{""}}, [](SystemState& s) { s.wifiSSID = ""; }, false},
            {"Bluetooth, part of a name", {cnd::BluetoothConnected{"keyb"}},
             [](SystemState& s) { s.connectedBluetoothDeviceNames = {"Mouse", "Magic Keyboard"}; }, true},
            {"Bluetooth, empty name", {cnd::BluetoothConnected{""}},
             [](SystemState& s) { s.connectedBluetoothDeviceNames = {"Mouse"}; }, false},
            {"audio output contains", {cnd::AudioOutput{"PHONES"}},
             [](SystemState& s) { s.audioOutputDeviceName = "AirPods Headphones"; }, true},
            {"audio output, no device", {cnd::AudioOutput{"x"}}, unchangedState(), false},
            {"audio output, empty text", {cnd::AudioOutput{""}}, [](SystemState& s) { s.audioOutputDeviceName = "x"; },
             false},
            {"external display", {cnd::ExternalDisplayConnected{}}, [](SystemState& s) { s.externalDisplayConnected = true; },
             true},
            {"external drive", {cnd::ExternalDriveConnected{}}, withVolumes({usbStick}), false},
            {"removable drive", {cnd::RemovableDriveConnected{}}, withVolumes({internal, usbStick}), true},
            {"removable drive, only a network one", {cnd::RemovableDriveConnected{}}, withVolumes({share, internal}), false},
            {"network volume", {cnd::NetworkVolumeConnected{}}, withVolumes({share}), true},
            {"network volume, only local ones", {cnd::NetworkVolumeConnected{}}, withVolumes({usbStick, internal}), false},
            {"volume named, trimmed and ignoring case", {cnd::ExternalVolumeNamed{" stick\n"}}, withVolumes({usbStick}), true},
            {"volume named, a network volume", {cnd::ExternalVolumeNamed{"Backup"}}, withVolumes({share}), false},
            {"volume named, only white space", {cnd::ExternalVolumeNamed{"  "}}, withVolumes({{"", "", false, false}}), false},
            {"volume UUID, a network volume, trimmed and ignoring case", {cnd::ExternalVolumeUUID{" ef-01 "}},
             withVolumes({share}), true},
            {"volume UUID, no such volume", {cnd::ExternalVolumeUUID{"AB"}}, withVolumes({usbStick}), false},
            {"volume UUID, only white space", {cnd::ExternalVolumeUUID{" "}}, withVolumes({{"", "", false, false}}), false},
            {"focus", {cnd::FocusActive{}}, [](SystemState& s) { s.isFocusActive = true; }, true},
            {"focus mode ignoring case", {cnd::FocusMode{"WORK"}}, [](SystemState& s) { s.activeFocusModeName = "work"; },
             true},
            {"focus mode, none active", {cnd::FocusMode{"Work"}}, unchangedState(), false},
            {"focus mode, empty name", {cnd::FocusMode{""}}, [](SystemState& s) { s.activeFocusModeName = ""; }, false},
            {"near, within the radius", nearGate, withLocation(52.518620, 13.376198), true},
            {"near, outside the radius", {cnd::NearLocation{52.516275, 13.377704, 250, ""}},
             withLocation(52.518620, 13.376198), false},
            // A degree of latitude at the equator is 110 574 m on the ellipsoid, 111 195 m on a sphere.
            {"near, the ellipsoid's degree", {cnd::NearLocation{0, 0, 110580, ""}}, withLocation(1, 0), true},
            {"near, just short of the ellipsoid's degree", {cnd::NearLocation{0, 0, 110570, ""}}, withLocation(1, 0), false},
            {"near, at the centre with radius 0", {cnd::NearLocation{10, 10, 0, ""}}, withLocation(10, 10), false},
            {"near, a negative radius", {cnd::NearLocation{10, 10, -1, ""}}, withLocation(10, 10), false},
            {"near, no location", nearGate, unchangedState(), false},
            {"near, only a latitude", nearGate, [](SystemState& s) { s.currentLatitude = 52.516275; }, false},
            {"near, a latitude past the pole", nearGate, withLocation(95, 13.377704), false},
            {"energy low", {cnd::EnergyMode{EnergyModeMatch::low}}, withEnergy(vell::EnergyMode::low), true},
            {"energy not low, automatic", {cnd::EnergyMode{EnergyModeMatch::notLow}},
             withEnergy(vell::EnergyMode::automatic), true},
            {"energy not low, high", {cnd::EnergyMode{EnergyModeMatch::notLow}}, withEnergy(vell::EnergyMode::high),
             true},
            {"energy not low, low", {cnd::EnergyMode{EnergyModeMatch::notLow}}, withEnergy(vell::EnergyMode::low),
             false},
            {"energy automatic, high", {cnd::EnergyMode{EnergyModeMatch::automatic}},
             withEnergy(vell::EnergyMode::high), false},
            {"energy high", {cnd::EnergyMode{EnergyModeMatch::high}}, withEnergy(vell::EnergyMode::high), true},
            {"low power mode", {cnd::LowPowerMode{}}, withEnergy(vell::EnergyMode::low), true},
            {"low power mode, automatic", {cnd::LowPowerMode{}}, withEnergy(vell::EnergyMode::automatic), false},
            {"thermal serious at serious", {cnd::ThermalPressure{ThermalLevel::serious}}, withThermal(ThermalState::serious),
             true},
            {"thermal serious at critical", {cnd::ThermalPressure{ThermalLevel::serious}}, withThermal(ThermalState::critical),
             true},
            {"thermal serious at fair", {cnd::ThermalPressure{ThermalLevel::serious}}, withThermal(ThermalState::fair), false},
            {"thermal fair at nominal", {cnd::ThermalPressure{ThermalLevel::fair}}, unchangedState(), false},
            {"camera", {cnd::CameraInUse{}}, [](SystemState& s) { s.isCameraInUse = true; }, true},
            {"microphone", {cnd::MicrophoneInUse{}}, [](SystemState& s) { s.isMicrophoneInUse = true; }, true},
            {"script, no outcome", {cnd::ScriptResult{"/s.sh", ""}}, unchangedState(), false},
            {"script, exit 0 under the trimmed path", {cnd::ScriptResult{" /s.sh\t", ""}}, withScript("/s.sh", {0, "", {}}),
             true},
            {"script, exit 1", {cnd::ScriptResult{"/s.sh", ""}}, withScript("/s.sh", {1, "", {}}), false},
            {"script, output contains ignoring case despite the exit", {cnd::ScriptResult{"/s.sh", "READY"}},
             withScript("/s.sh", {1, "all ready now", {}}), true},
            {"script, a matched expected output", {cnd::ScriptResult{"/s.sh", "ok"}}, withScript("/s.sh", {0, "", {"ok"}}),
             true},
            {"script, output lacks the text", {cnd::ScriptResult{"/s.sh", "ok"}}, withScript("/s.sh", {0, "fine", {}}), false},
            {"script, white space is expected output, not empty", {cnd::ScriptResult{"/s.sh", " "}},
             withScript("/s.sh", {0, "none", {}}), false},
            {"image fuzzy, 6 bits apart", {cnd::ImageChanged{"a:b", 0b111111, 0}}, withHashes(0, 0), false},
            {"image fuzzy, 7 bits apart", {cnd::ImageChanged{"a:b", 0b1111111, 0}}, withHashes(0, 0), true},
            {"image with no mode counts as fuzzy", {cnd::ImageChanged{"a:b", 1, 5, std::nullopt}}, withHashes(0, 0), false},
            {"image fuzzy named, 64 bits apart", {cnd::ImageChanged{"a:b", ~0ull, 0, ImageComparisonMode::fuzzy}},
             withHashes(0, 0), true},
            {"image exact, any difference", {cnd::ImageChanged{"a:b", 0, 1, ImageComparisonMode::exact}}, withHashes(0, 0),
             true},
            {"image exact, the same", {cnd::ImageChanged{"a:b", ~0ull, 9, ImageComparisonMode::exact}}, withHashes(0, 9),
             false},
            {"image exact, no reference", {cnd::ImageChanged{"a:b", 5, std::nullopt, ImageComparisonMode::exact}},
             withHashes(0, 9), false},
            {"image fuzzy, no reference", {cnd::ImageChanged{"a:b", std::nullopt, 5}}, withHashes(~0ull, 9), false},
            {"image fuzzy, no current hash", {cnd::ImageChanged{"a:b", ~0ull, 0}}, unchangedState(), false},
            {"image exact, no current hash", {cnd::ImageChanged{"a:b", 0, 1, ImageComparisonMode::exact}}, unchangedState(),
             false},
            {"item seeking attention", {cnd::ItemSeekingAttention{"a:b"}},
             [](SystemState& s) { s.itemsSeekingAttention = {"a:b"}; }, true},
            {"item seeking attention, another item", {cnd::ItemSeekingAttention{"a:b"}},
             [](SystemState& s) { s.itemsSeekingAttention = {"a:b:1"}; }, false},
            {"daily schedule outside its window", {cnd::Schedule{540, 600}}, unchangedState(), false},
            {"daily schedule inside its window", {cnd::Schedule{700, 740}}, unchangedState(), true},
            {"weekly schedule on another day", {cnd::WeeklySchedule{700, 740, {ScheduleWeekday::monday}}}, unchangedState(),
             false},
        },
        UserCalendar("UTC", "en_US"));
}

// Caseless comparisons of the user's locale fold as that language does; the locale-free ones never do.
TEST(TriggerConditionSatisfactionTest, LocalizedComparisonsFollowTheLocaleAndTheOthersDoNot) {
    const UserCalendar turkish("UTC", "tr_TR");
    const UserCalendar english("UTC", "en_US");
    const auto device = [](SystemState& s) { s.audioOutputDeviceName = "D\u0130SK"; };
    // The same condition and device serve both calls, which leaves the locale as the only
    // difference between them.
    const TriggerCondition lowerDotted{cnd::AudioOutput{"disk"}};
    expectSatisfaction({{"dotted capital I, Turkish", lowerDotted, device, true}}, turkish);
    expectSatisfaction({{"dotted capital I, English", lowerDotted, device, false}}, english);
    const auto focus = [](SystemState& s) { s.activeFocusModeName = "INFO"; };
    expectSatisfaction({{"focus, Turkish locale ignored", {cnd::FocusMode{"info"}}, focus, true}}, turkish);
    expectSatisfaction({{"dotless folding outside Turkish", {cnd::AudioOutput{"\u0131"}},
                 [](SystemState& s) { s.audioOutputDeviceName = "I"; }, false}},
               english);
    expectSatisfaction({{"dotless folding in Turkish", {cnd::AudioOutput{"\u0131"}},
                 [](SystemState& s) { s.audioOutputDeviceName = "I"; }, true}},
               turkish);
}

}  // namespace
}  // namespace vell::test
