#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Vell/Automation/EnergyModeMatch.h"
#include "Vell/Automation/FeatureFlags/TriggerFeature.h"
#include "Vell/Automation/ImageComparisonMode.h"
#include "Vell/Automation/ScheduleWeekday.h"
#include "Vell/Automation/ThermalLevel.h"
#include "Vell/Automation/TriggerConditionKind.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace vell {

struct SystemState;
class UserCalendar;
class Workspace;

// What description lines read: application names from the workspace, times of day by the calendar on the day
// of `now`.
struct ConditionTextSources {
    Workspace& workspace;
    const UserCalendar& calendar;
    WallInstant now;
};

// The payload of each condition. Every payload with fields names them by their stored labels (`kLabels`) and
// lists them in the same order (`fields()`), which is all its coding, equality and hashing need.
namespace conditions {

struct BatteryBelow {
    double percentage = 0;  // percent
    static constexpr std::array<std::string_view, 1> kLabels = {"percentage"};
    auto fields() const { return std::tie(percentage); }
    auto fields() { return std::tie(percentage); }
    bool operator==(const BatteryBelow&) const = default;
};
struct BatteryAtOrAbove {
    double percentage = 0;  // percent
    static constexpr std::array<std::string_view, 1> kLabels = {"percentage"};
    auto fields() const { return std::tie(percentage); }
    auto fields() { return std::tie(percentage); }
    bool operator==(const BatteryAtOrAbove&) const = default;
};
struct OnACPower { bool operator==(const OnACPower&) const = default; };
struct OnBatteryPower { bool operator==(const OnBatteryPower&) const = default; };
struct Charging { bool operator==(const Charging&) const = default; };
struct FrontmostApp {
    std::string bundleID;
    static constexpr std::array<std::string_view, 1> kLabels = {"bundleID"};
    auto fields() const { return std::tie(bundleID); }
    auto fields() { return std::tie(bundleID); }
    bool operator==(const FrontmostApp&) const = default;
};
struct AppRunning {
    std::string bundleID;
    static constexpr std::array<std::string_view, 1> kLabels = {"bundleID"};
    auto fields() const { return std::tie(bundleID); }
    auto fields() { return std::tie(bundleID); }
    bool operator==(const AppRunning&) const = default;
};
struct NetworkConnected { bool operator==(const NetworkConnected&) const = default; };
struct VPNActive { bool operator==(const VPNActive&) const = default; };
struct WifiSSID {
    std::string name;
    static constexpr std::array<std::string_view, 1> kLabels = {"name"};
    auto fields() const { return std::tie(name); }
    auto fields() { return std::tie(name); }
    bool operator==(const WifiSSID&) const = default;
};
struct BluetoothConnected {
    std::string name;
    static constexpr std::array<std::string_view, 1> kLabels = {"name"};
    auto fields() const { return std::tie(name); }
    auto fields() { return std::tie(name); }
    bool operator==(const BluetoothConnected&) const = default;
};
struct AudioOutput {
    std::string contains;  // looked for in the output device's name
    static constexpr std::array<std::string_view, 1> kLabels = {"contains"};
    auto fields() const { return std::tie(contains); }
    auto fields() { return std::tie(contains); }
    bool operator==(const AudioOutput&) const = default;
};
struct ExternalDisplayConnected { bool operator==(const ExternalDisplayConnected&) const = default; };
struct ExternalDriveConnected { bool operator==(const ExternalDriveConnected&) const = default; };
struct RemovableDriveConnected { bool operator==(const RemovableDriveConnected&) const = default; };
struct NetworkVolumeConnected { bool operator==(const NetworkVolumeConnected&) const = default; };
struct ExternalVolumeNamed {
    std::string name;
    static constexpr std::array<std::string_view, 1> kLabels = {"name"};
    auto fields() const { return std::tie(name); }
    auto fields() { return std::tie(name); }
    bool operator==(const ExternalVolumeNamed&) const = default;
};
struct ExternalVolumeUUID {
    std::string uuid;
    static constexpr std::array<std::string_view, 1> kLabels = {"uuid"};
    auto fields() const { return std::tie(uuid); }
    auto fields() { return std::tie(uuid); }
    bool operator==(const ExternalVolumeUUID&) const = default;
};
// Minutes since local midnight; neither is checked against the length of a day.
struct Schedule {
    std::int64_t startMinutes = 0;
    std::int64_t endMinutes = 0;
    static constexpr std::array<std::string_view, 2> kLabels = {"startMinutes", "endMinutes"};
    auto fields() const { return std::tie(startMinutes, endMinutes); }
    auto fields() { return std::tie(startMinutes, endMinutes); }
    bool operator==(const Schedule&) const = default;
};
struct WeeklySchedule {
    std::int64_t startMinutes = 0;
    std::int64_t endMinutes = 0;
    std::set<ScheduleWeekday> weekdays;
    static constexpr std::array<std::string_view, 3> kLabels = {"startMinutes", "endMinutes", "weekdays"};
    auto fields() const { return std::tie(startMinutes, endMinutes, weekdays); }
    auto fields() { return std::tie(startMinutes, endMinutes, weekdays); }
    bool operator==(const WeeklySchedule&) const = default;
};
struct FocusActive { bool operator==(const FocusActive&) const = default; };
struct FocusMode {
    std::string name;
    static constexpr std::array<std::string_view, 1> kLabels = {"name"};
    auto fields() const { return std::tie(name); }
    auto fields() { return std::tie(name); }
    bool operator==(const FocusMode&) const = default;
};
// The centre in degrees, the radius in metres; the label is only shown.
struct NearLocation {
    double latitude = 0;
    double longitude = 0;
    double radiusMeters = 0;
    std::string label;
    static constexpr std::array<std::string_view, 4> kLabels = {"latitude", "longitude", "radiusMeters", "label"};
    auto fields() const { return std::tie(latitude, longitude, radiusMeters, label); }
    auto fields() { return std::tie(latitude, longitude, radiusMeters, label); }
    bool operator==(const NearLocation&) const = default;
};
struct EnergyMode {
    EnergyModeMatch match = EnergyModeMatch::low;
    static constexpr std::array<std::string_view, 1> kLabels = {"_0"};
    auto fields() const { return std::tie(match); }
    auto fields() { return std::tie(match); }
    bool operator==(const EnergyMode&) const = default;
};
struct LowPowerMode { bool operator==(const LowPowerMode&) const = default; };
struct ThermalPressure {
    ThermalLevel atLeast = ThermalLevel::fair;
    static constexpr std::array<std::string_view, 1> kLabels = {"atLeast"};
    auto fields() const { return std::tie(atLeast); }
    auto fields() { return std::tie(atLeast); }
    bool operator==(const ThermalPressure&) const = default;
};
struct CameraInUse { bool operator==(const CameraInUse&) const = default; };
struct MicrophoneInUse { bool operator==(const MicrophoneInUse&) const = default; };
// An empty expected output: only the exit status counts.
struct ScriptResult {
    std::string path;
    std::string expectedOutput;
    static constexpr std::array<std::string_view, 2> kLabels = {"path", "expectedOutput"};
    auto fields() const { return std::tie(path, expectedOutput); }
    auto fields() { return std::tie(path, expectedOutput); }
    bool operator==(const ScriptResult&) const = default;
};
// The watched item and its reference image: perceptual hash, exact hash, how to compare, and the PNG itself.
struct ImageChanged {
    std::string itemIdentifier;
    std::optional<std::uint64_t> referenceHash;
    std::optional<std::uint64_t> referenceExactHash;
    std::optional<ImageComparisonMode> comparisonMode;
    std::optional<std::vector<std::uint8_t>> referenceImageData;
    static constexpr std::array<std::string_view, 5> kLabels = {
        "itemIdentifier", "referenceHash", "referenceExactHash", "comparisonMode", "referenceImageData"};
    auto fields() const {
        return std::tie(itemIdentifier, referenceHash, referenceExactHash, comparisonMode, referenceImageData);
    }
    auto fields() { return std::tie(itemIdentifier, referenceHash, referenceExactHash, comparisonMode, referenceImageData); }
    bool operator==(const ImageChanged&) const = default;
};
struct ItemSeekingAttention {
    std::string itemIdentifier;
    static constexpr std::array<std::string_view, 1> kLabels = {"itemIdentifier"};
    auto fields() const { return std::tie(itemIdentifier); }
    auto fields() { return std::tie(itemIdentifier); }
    bool operator==(const ItemSeekingAttention&) const = default;
};

}  // namespace conditions

// One system condition a trigger waits for. Stored as a JSON object whose one member, named after the case,
// holds an object of the payload's fields by label.
struct TriggerCondition {
    // In declaration order; an alternative's index is its case.
    using Payload = std::variant<
        conditions::BatteryBelow, conditions::BatteryAtOrAbove, conditions::OnACPower, conditions::OnBatteryPower,
        conditions::Charging, conditions::FrontmostApp, conditions::AppRunning, conditions::NetworkConnected,
        conditions::VPNActive, conditions::WifiSSID, conditions::BluetoothConnected, conditions::AudioOutput,
        conditions::ExternalDisplayConnected, conditions::ExternalDriveConnected,
        conditions::RemovableDriveConnected, conditions::NetworkVolumeConnected, conditions::ExternalVolumeNamed,
        conditions::ExternalVolumeUUID, conditions::Schedule, conditions::WeeklySchedule, conditions::FocusActive,
        conditions::FocusMode, conditions::NearLocation, conditions::EnergyMode, conditions::LowPowerMode,
        conditions::ThermalPressure, conditions::CameraInUse, conditions::MicrophoneInUse,
        conditions::ScriptResult, conditions::ImageChanged, conditions::ItemSeekingAttention>;

    Payload payload;

    // The same case with equal fields; weekday sets by membership.
    bool operator==(const TriggerCondition&) const = default;

    // "batteryBelow" to "itemSeekingAttention".
    static const std::array<std::string_view, std::variant_size_v<Payload>>& caseNames();
    std::string_view caseName() const { return caseNames()[payload.index()]; }

    // The editor's side. A new schedule is always weekly; plain daily schedules only come from storage.
    TriggerConditionKind kind() const;
    // The condition a newly picked kind starts with.
    static TriggerCondition initial(TriggerConditionKind kind);
    // Turned into another kind, keeping the payload where the two kinds share one (a text carried untrimmed).
    TriggerCondition changingKind(TriggerConditionKind kind) const;
    // The free-text payload replaced; the two volume conditions trim white space and line ends first, the other
    // four take the text as it is, and a condition without free text stays as it is.
    TriggerCondition withTextValue(std::string_view text) const;

    // The description line of rows, badges, logs and notifications (English, as it stands).
    std::string displayText(const ConditionTextSources& sources) const;

    // The feature that must be on for a trigger with this condition to be evaluated; none for the battery and
    // power conditions.
    std::optional<TriggerFeature> requiredFeature() const;

    // The label of the first field holding a number that is not finite, which the stored form cannot hold.
    std::optional<std::string_view> nonFiniteField() const;
    // Throws SettingsEncodingError for a number that is not finite.
    nlohmann::json encoded() const;
    // Throws MessageDecodingError, placed relative to `json`: "Invalid number of keys found, expected one." when
    // not exactly one member names a case; a missing field, a value of another JSON type, or a value that names
    // nothing of its type. Members naming no case or field are ignored; nothing is defaulted.
    static TriggerCondition decode(const nlohmann::json& json);

    // Whether the condition holds in the snapshot at `date`, telling time, weekdays and caseless text by
    // `calendar`. A fact the snapshot lacks makes it false.
    bool isSatisfied(const SystemState& state, WallInstant date, const UserCalendar& calendar) const;

    // Whether `date` lies in the daily window on one of `weekdays`; a window whose start is after its end runs
    // past midnight and belongs to the day it began. Equal ends, or no weekday, never hold.
    static bool isWithinSchedule(std::int64_t startMinutes, std::int64_t endMinutes,
                                 const std::set<ScheduleWeekday>& weekdays, WallInstant date,
                                 const UserCalendar& calendar);

    // "every day", "no days", else the short names Sunday first, joined by ", ".
    static std::string weekdaysText(const std::set<ScheduleWeekday>& weekdays);
    // The time of day on the day of `now` in the calendar's short time style; a time that day skips reads as the
    // next that exists, and one that names no time of day (minutes past the day, or before it) as `now` itself.
    static std::string timeText(std::int64_t minutesSinceMidnight, const UserCalendar& calendar, WallInstant now);
    // The file name, without extension, of the application the workspace finds for the bundle identifier; else
    // the bundle identifier.
    static std::string appDisplayName(const std::string& bundleID, Workspace& workspace);
};

// For records that hold conditions.
void to_json(nlohmann::json& json, const TriggerCondition& condition);
void from_json(const nlohmann::json& json, TriggerCondition& condition);

}  // namespace vell

// Over the case and every field.
template <>
struct std::hash<vell::TriggerCondition> {
    std::size_t operator()(const vell::TriggerCondition& condition) const noexcept;
};
