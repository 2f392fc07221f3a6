/*
 * Decides whether a condition holds by visiting its payload with a test object that refers to one
 * system snapshot, one date and one calendar. Each payload type has its own overload and there is
 * no catch-all, so a new alternative does not compile until it has a test. The tests only read the
 * snapshot. Optional facts are checked before use and text conditions refuse an empty pattern, so
 * a missing fact or an unfilled field gives false. Both schedule cases hand over to
 * isWithinSchedule().
 */
#include "Vell/Automation/TriggerCondition.h"

#include "Vell/Automation/SystemState.h"
#include "Vell/Automation/UserCalendar.h"
#include "Vell/Diagnostics/UnicodeText.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <bit>

namespace vell {

namespace {

// Perceptual hashes this many bits apart or more show a changed image.
constexpr int kChangedImageBitDistance = 7;

// Keeps an item without a recorded hash apart from one whose hash happens to be zero.
std::optional<std::uint64_t> recordedHash(const std::map<std::string, std::uint64_t>& hashes, const std::string& item) {
    const auto found = hashes.find(item);
    if (found == hashes.end()) return std::nullopt;
    return found->second;
}

// The tests of one snapshot at one date, one overload per payload.
struct ConditionTest {
    // The snapshot and calendar are held by reference, so a test object must not outlive the call
    // that made it.
    const SystemState& state;
    WallInstant date;
    const UserCalendar& calendar;

    bool operator()(const conditions::BatteryBelow& c) const {
        // An absent percentage makes both battery tests false, so neither is the plain negation of
        // the other. With a known level they split at the threshold: for 20, a level of 19.5 is
        // below and exactly 20 is at or above.
        return state.power.batteryPercentage && *state.power.batteryPercentage < c.percentage;
    }
    bool operator()(const conditions::BatteryAtOrAbove& c) const {
        return state.power.batteryPercentage && *state.power.batteryPercentage >= c.percentage;
    }
    bool operator()(const conditions::OnACPower&) const { return state.power.isOnACPower; }
    bool operator()(const conditions::OnBatteryPower&) const { return !state.power.isOnACPower; }
    bool operator()(const conditions::Charging&) const { return state.power.isCharging; }
    bool operator()(const conditions::FrontmostApp& c) const {
        // The comparison is exact, case included. The check for an empty identifier keeps an
        // unfilled condition from matching a snapshot that has no frontmost application.
        return !c.bundleID.empty() && state.frontmostAppBundleID == c.bundleID;
    }
    bool operator()(const conditions::AppRunning& c) const {
        return !c.bundleID.empty() && state.runningAppBundleIDs.contains(c.bundleID);
    }
    bool operator()(const conditions::NetworkConnected&) const { return state.isNetworkConnected; }
    bool operator()(const conditions::VPNActive&) const { return state.isVPNActive; }
    bool operator()(const conditions::WifiSSID& c) const {
        return !c.name.empty() && state.wifiSSID && equalIgnoringCaseInAnyLocale(*state.wifiSSID, c.name);
    }
    bool operator()(const conditions::BluetoothConnected& c) const {
        // Any connected device whose name contains the text will do, so "buds" matches "Kitchen
        // Buds". An empty text is refused before the search instead of relying on how an empty
        // pattern matches.
        if (c.name.empty()) return false;
        return std::ranges::any_of(state.connectedBluetoothDeviceNames,
                                   [&](const std::string& device) { return calendar.containsIgnoringCase(device, c.name); });
    }
    bool operator()(const conditions::AudioOutput& c) const {
        return !c.contains.empty() && state.audioOutputDeviceName &&
               calendar.containsIgnoringCase(*state.audioOutputDeviceName, c.contains);
    }
    bool operator()(const conditions::ExternalDisplayConnected&) const { return state.externalDisplayConnected; }
    bool operator()(const conditions::ExternalDriveConnected&) const { return state.externalDriveConnected; }
    bool operator()(const conditions::RemovableDriveConnected&) const {
        // A volume flagged both removable and network counts only as a network volume, so this
        // test and the next never hold because of the same volume.
        return std::ranges::any_of(state.mountedVolumes,
                                   [](const MountedVolume& volume) { return volume.isRemovable && !volume.isNetwork; });
    }
    bool operator()(const conditions::NetworkVolumeConnected&) const {
        return std::ranges::any_of(state.mountedVolumes, [](const MountedVolume& volume) { return volume.isNetwork; });
    }
    bool operator()(const conditions::ExternalVolumeNamed& c) const {
        // Trimmed here too, because changingKind() carries text over untrimmed. A name of white
        // space alone becomes empty and matches nothing.
        const std::string name = trimmingWhiteSpace(c.name);
        if (name.empty()) return false;
        return std::ranges::any_of(state.mountedVolumes, [&](const MountedVolume& volume) {
            // The whole name has to match, ignoring case by the calendar's rules, and network
            // volumes are left out.
            return !volume.isNetwork && calendar.equalIgnoringCase(volume.name, name);
        });
    }
    bool operator()(const conditions::ExternalVolumeUUID& c) const {
        const std::string uuid = trimmingWhiteSpace(c.uuid);
        if (uuid.empty()) return false;
        // Network volumes are not left out here, unlike in the test by name.
        return std::ranges::any_of(state.mountedVolumes, [&](const MountedVolume& volume) {
            return equalIgnoringCaseInAnyLocale(volume.uuid, uuid);
        });
    }
    bool operator()(const conditions::Schedule& c) const {
        const std::set<ScheduleWeekday> everyDay(kAllScheduleWeekdays.begin(), kAllScheduleWeekdays.end());
        return TriggerCondition::isWithinSchedule(c.startMinutes, c.endMinutes, everyDay, date, calendar);
    }
    bool operator()(const conditions::WeeklySchedule& c) const {
        return TriggerCondition::isWithinSchedule(c.startMinutes, c.endMinutes, c.weekdays, date, calendar);
    }
    bool operator()(const conditions::FocusActive&) const { return state.isFocusActive; }
    bool operator()(const conditions::FocusMode& c) const {
        return !c.name.empty() && state.activeFocusModeName &&
               equalIgnoringCaseInAnyLocale(*state.activeFocusModeName, c.name);
    }
    // On the WGS-84 ellipsoid, as the system's location services measure.
    bool operator()(const conditions::NearLocation& c) const {
        // Both coordinates must be known. The radius test is written as a negation so that NaN is
        // refused along with zero and negative values.
        if (!state.currentLatitude || !state.currentLongitude || !(c.radiusMeters > 0)) return false;
        double distance = 0;
        // Inverse writes the geodesic length in metres into its last argument, the same unit as
        // the radius. A point exactly on the edge counts as inside.
        GeographicLib::Geodesic::WGS84().Inverse(*state.currentLatitude, *state.currentLongitude, c.latitude,
                                                 c.longitude, distance);
        return distance <= c.radiusMeters;
    }
    bool operator()(const conditions::EnergyMode& c) const {
        switch (c.match) {
            case EnergyModeMatch::low: return state.energyMode == vell::EnergyMode::low;
            // Holds for automatic and high alike, and for any mode added later that is not low.
            case EnergyModeMatch::notLow: return state.energyMode != vell::EnergyMode::low;
            case EnergyModeMatch::automatic: return state.energyMode == vell::EnergyMode::automatic;
            case EnergyModeMatch::high: return state.energyMode == vell::EnergyMode::high;
        }
        return false;
    }
    bool operator()(const conditions::LowPowerMode&) const { return state.energyMode == vell::EnergyMode::low; }
    bool operator()(const conditions::ThermalPressure& c) const {
        // Compares plain numbers, so the two thermal enumerations must rank their levels with the
        // same values. A higher state than the one asked for also satisfies the condition.
        return static_cast<int>(state.thermalState) >= rawValue(c.atLeast);
    }
    bool operator()(const conditions::CameraInUse&) const { return state.isCameraInUse; }
    bool operator()(const conditions::MicrophoneInUse&) const { return state.isMicrophoneInUse; }
    bool operator()(const conditions::ScriptResult& c) const {
        // Outcomes are looked up by the trimmed path, so whoever fills the map must use trimmed
        // paths as keys. A script without an outcome yet gives false.
        const auto outcome = state.scriptOutcomes.find(trimmingWhiteSpace(c.path));
        if (outcome == state.scriptOutcomes.end()) return false;
        if (c.expectedOutput.empty()) return outcome->second.exitCode == 0;
        // With an expected output the exit code is not consulted: a script that fails but prints
        // the text still satisfies the condition. A match already recorded for this exact text
        // counts even when the text is not in the output held here.
        return outcome->second.matchedExpectedOutputs.contains(c.expectedOutput) ||
               calendar.containsIgnoringCase(outcome->second.output, c.expectedOutput);
    }
    bool operator()(const conditions::ImageChanged& c) const {
        // Exact mode relies on the exact hashes alone. If either is missing the result is false,
        // with no fallback to the perceptual ones.
        if (c.comparisonMode == ImageComparisonMode::exact) {
            const auto current = recordedHash(state.exactImageHashes, c.itemIdentifier);
            return current && c.referenceExactHash && *current != *c.referenceExactHash;
        }
        // Used for fuzzy and for an absent mode.
        const auto current = recordedHash(state.imageHashes, c.itemIdentifier);
        // XOR leaves a one for each differing bit and popcount counts them. 0xFF against 0x01
        // gives 0xFE, which is 7 bits and so changed; 0x7F against 0x01 gives 6 and counts as the
        // same image.
        return current && c.referenceHash && std::popcount(*current ^ *c.referenceHash) >= kChangedImageBitDistance;
    }
    bool operator()(const conditions::ItemSeekingAttention& c) const {
        return state.itemsSeekingAttention.contains(c.itemIdentifier);
    }
};

}  // namespace

bool TriggerCondition::isSatisfied(const SystemState& state, WallInstant date, const UserCalendar& calendar) const {
    return std::visit(ConditionTest{state, date, calendar}, payload);
}

}  // namespace vell
