#pragma once

#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Foundation/ViewBinding.h"

#include <cstdint>
#include <set>
#include <string>

namespace vell {

// What each value control of a condition editor reads and writes. A read takes the value from the case the
// control edits, else the control's fixed default; a write builds that same case with the new value and the rest
// kept, and hands any other case back unchanged, so that a late write never changes a condition's kind.

// "Battery level": either battery case; 50 otherwise.
double batteryPercentage(const TriggerCondition& condition);
TriggerCondition withBatteryPercentage(const TriggerCondition& condition, double percentage);

// "Application": either application case; empty otherwise. Written untrimmed.
std::string applicationBundleID(const TriggerCondition& condition);
TriggerCondition withApplicationBundleID(const TriggerCondition& condition, std::string bundleID);

// The text field and the Bluetooth device name: the six text cases; empty otherwise. Written through
// `withTextValue`, which trims the two volume cases.
std::string conditionText(const TriggerCondition& condition);

// The time window's ends, in minutes since midnight: either schedule case; 09:00 to 17:00 otherwise.
struct ScheduleTimes {
    std::int64_t startMinutes = 540;
    std::int64_t endMinutes = 1020;
    bool operator==(const ScheduleTimes&) const = default;
};
ScheduleTimes scheduleTimes(const TriggerCondition& condition);
// A weekly schedule over `times`, on the condition's weekdays or, from a daily schedule, on all seven. The start
// may lie after the end.
TriggerCondition withScheduleTimes(const TriggerCondition& condition, ScheduleTimes times);
// A weekly schedule's days; all seven otherwise.
std::set<ScheduleWeekday> scheduleWeekdays(const TriggerCondition& condition);
// A weekly schedule over the condition's own times on `weekdays`.
TriggerCondition withScheduleWeekdays(const TriggerCondition& condition, std::set<ScheduleWeekday> weekdays);

// The location: its centre, radius and label; 0, 0, 150 metres and no label otherwise.
conditions::NearLocation nearLocation(const TriggerCondition& condition);
TriggerCondition withLocationCentre(const TriggerCondition& condition, double latitude, double longitude);
TriggerCondition withLocationRadius(const TriggerCondition& condition, double radiusMeters);
TriggerCondition withLocationLabel(const TriggerCondition& condition, std::string label);

// The energy mode: Low Power for a stored Low Power Mode condition and for other cases. Either energy case is
// written as an energy-mode condition.
EnergyModeMatch energyModeMatch(const TriggerCondition& condition);
TriggerCondition withEnergyModeMatch(const TriggerCondition& condition, EnergyModeMatch match);

// "Threshold": serious otherwise.
ThermalLevel thermalLevel(const TriggerCondition& condition);
TriggerCondition withThermalLevel(const TriggerCondition& condition, ThermalLevel level);

// A control's value over the condition: read by `read`, written by `write` over the condition as it is then.
template <class Value>
ViewBinding<Value> conditionValueBinding(ViewBinding<TriggerCondition> condition,
                                         Value (*read)(const TriggerCondition&),
                                         TriggerCondition (*write)(const TriggerCondition&, Value)) {
    return {[get = condition.get, read] { return read(get()); },
            [condition, write](Value value) { condition.set(write(condition.get(), std::move(value))); }};
}

}  // namespace vell
