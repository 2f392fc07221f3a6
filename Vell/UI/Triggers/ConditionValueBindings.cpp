/*
 * Reads single values out of a condition's payload and returns new conditions with one value
 * replaced. A reader tests the payload for the alternatives that carry its value and otherwise
 * returns a default; a writer leaves its argument untouched and returns the result, so no state is
 * kept here. `conditionValueBinding` in the header joins such a pair into one binding that fetches
 * the condition again for each read and write. The schedule writers use the schedule readers to
 * carry over the half that is not being edited.
 */
#include "Vell/UI/Triggers/ConditionValueBindings.h"

#include "Vell/UI/Triggers/ConditionPayloadAccess.h"

#include <utility>

namespace vell {

namespace cnd = conditions;

namespace {

constexpr double kDefaultBatteryPercentage = 50;
constexpr double kDefaultRadiusMeters = 150;

std::set<ScheduleWeekday> everyWeekday() { return {kAllScheduleWeekdays.begin(), kAllScheduleWeekdays.end()}; }

}  // namespace

double batteryPercentage(const TriggerCondition& condition) {
    if (const auto* below = std::get_if<cnd::BatteryBelow>(&condition.payload)) return below->percentage;
    if (const auto* above = std::get_if<cnd::BatteryAtOrAbove>(&condition.payload)) return above->percentage;
    return kDefaultBatteryPercentage;
}

TriggerCondition withBatteryPercentage(const TriggerCondition& condition, double percentage) {
    // Generic because the two battery payloads are separate types that share the field name
    // `percentage`.
    const auto set = [percentage](auto& payload) { payload.percentage = percentage; };
    // A payload holds one alternative at a time, so at most one of the two nested calls finds its
    // case; the other passes the condition through.
    return changingPayload<cnd::BatteryAtOrAbove>(changingPayload<cnd::BatteryBelow>(condition, set), set);
}

std::string applicationBundleID(const TriggerCondition& condition) {
    if (const auto* frontmost = std::get_if<cnd::FrontmostApp>(&condition.payload)) return frontmost->bundleID;
    if (const auto* running = std::get_if<cnd::AppRunning>(&condition.payload)) return running->bundleID;
    return {};
}

TriggerCondition withApplicationBundleID(const TriggerCondition& condition, std::string bundleID) {
    // Copies the identifier instead of moving it, because the same lambda is handed to both calls
    // below.
    const auto set = [&bundleID](auto& payload) { payload.bundleID = bundleID; };
    return changingPayload<cnd::AppRunning>(changingPayload<cnd::FrontmostApp>(condition, set), set);
}

std::string conditionText(const TriggerCondition& condition) {
    return std::visit(
        [](const auto& payload) -> std::string {
            using Payload = std::decay_t<decltype(payload)>;
            // `if constexpr` discards the branches that do not fit the payload type; with a plain
            // `if`, each payload would need the fields `contains`, `uuid` and `name` to compile.
            if constexpr (std::is_same_v<Payload, cnd::AudioOutput>) {
                return payload.contains;
            } else if constexpr (std::is_same_v<Payload, cnd::ExternalVolumeUUID>) {
                return payload.uuid;
            } else if constexpr (std::is_same_v<Payload, cnd::WifiSSID> ||
                                 std::is_same_v<Payload, cnd::BluetoothConnected> ||
                                 std::is_same_v<Payload, cnd::ExternalVolumeNamed> ||
                                 std::is_same_v<Payload, cnd::FocusMode>) {
                return payload.name;
            } else {
                return {};
            }
        },
        condition.payload);
}

ScheduleTimes scheduleTimes(const TriggerCondition& condition) {
    if (const auto* daily = std::get_if<cnd::Schedule>(&condition.payload)) {
        return {daily->startMinutes, daily->endMinutes};
    }
    if (const auto* weekly = std::get_if<cnd::WeeklySchedule>(&condition.payload)) {
        return {weekly->startMinutes, weekly->endMinutes};
    }
    // The struct's own initial values apply: 540 is 9 × 60 and 1020 is 17 × 60.
    return {};
}

std::set<ScheduleWeekday> scheduleWeekdays(const TriggerCondition& condition) {
    if (const auto* weekly = std::get_if<cnd::WeeklySchedule>(&condition.payload)) return weekly->weekdays;
    // A daily schedule also ends up here, which is how it gains its seven days when a writer below
    // turns it into a weekly one.
    return everyWeekday();
}

TriggerCondition withScheduleTimes(const TriggerCondition& condition, ScheduleTimes times) {
    // The guard is needed because the return below builds a whole new payload; without it a write
    // would turn a condition of another kind into a schedule.
    if (!std::holds_alternative<cnd::Schedule>(condition.payload) &&
        !std::holds_alternative<cnd::WeeklySchedule>(condition.payload)) {
        return condition;
    }
    // A daily schedule of 540 to 1020 written with {600, 1020} becomes a weekly one of 600 to 1020
    // on all seven days. The times are stored as given, without a check of range or order.
    return {cnd::WeeklySchedule{times.startMinutes, times.endMinutes, scheduleWeekdays(condition)}};
}

TriggerCondition withScheduleWeekdays(const TriggerCondition& condition, std::set<ScheduleWeekday> weekdays) {
    if (!std::holds_alternative<cnd::Schedule>(condition.payload) &&
        !std::holds_alternative<cnd::WeeklySchedule>(condition.payload)) {
        return condition;
    }
    const ScheduleTimes times = scheduleTimes(condition);
    // The set is stored as given, even when it is empty.
    return {cnd::WeeklySchedule{times.startMinutes, times.endMinutes, std::move(weekdays)}};
}

cnd::NearLocation nearLocation(const TriggerCondition& condition) {
    if (const auto* location = std::get_if<cnd::NearLocation>(&condition.payload)) return *location;
    // Only the radius is named, so the other fields keep the struct's own initial values.
    return {.radiusMeters = kDefaultRadiusMeters};
}

TriggerCondition withLocationCentre(const TriggerCondition& condition, double latitude, double longitude) {
    return changingPayload<cnd::NearLocation>(condition, [&](cnd::NearLocation& location) {
        location.latitude = latitude;
        location.longitude = longitude;
    });
}

TriggerCondition withLocationRadius(const TriggerCondition& condition, double radiusMeters) {
    return changingPayload<cnd::NearLocation>(
        condition, [&](cnd::NearLocation& location) { location.radiusMeters = radiusMeters; });
}

TriggerCondition withLocationLabel(const TriggerCondition& condition, std::string label) {
    // Moving the label works here because the lambda goes to a single call, unlike the bundle
    // identifier's.
    return changingPayload<cnd::NearLocation>(condition,
                                              [&](cnd::NearLocation& location) { location.label = std::move(label); });
}

EnergyModeMatch energyModeMatch(const TriggerCondition& condition) {
    // A `LowPowerMode` payload is a different alternative without this field, so it takes the
    // fallback, `low`.
    return payloadField(condition, &cnd::EnergyMode::match, EnergyModeMatch::low);
}

TriggerCondition withEnergyModeMatch(const TriggerCondition& condition, EnergyModeMatch match) {
    if (!std::holds_alternative<cnd::EnergyMode>(condition.payload) &&
        !std::holds_alternative<cnd::LowPowerMode>(condition.payload)) {
        return condition;
    }
    // Choosing `high` on a `LowPowerMode` condition yields `EnergyMode{high}`, so the payload type
    // changes here on purpose.
    return {cnd::EnergyMode{match}};
}

ThermalLevel thermalLevel(const TriggerCondition& condition) {
    return payloadField(condition, &cnd::ThermalPressure::atLeast, ThermalLevel::serious);
}

TriggerCondition withThermalLevel(const TriggerCondition& condition, ThermalLevel level) {
    return changingPayload<cnd::ThermalPressure>(condition,
                                                 [level](cnd::ThermalPressure& thermal) { thermal.atLeast = level; });
}

}  // namespace vell
