#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vell {

// A day of the week, numbered as the calendar numbers weekdays; the number is also its stored form.
enum class ScheduleWeekday { sunday = 1, monday, tuesday, wednesday, thursday, friday, saturday };

// Sunday first.
inline constexpr std::array<ScheduleWeekday, 7> kAllScheduleWeekdays = {
    ScheduleWeekday::sunday,   ScheduleWeekday::monday, ScheduleWeekday::tuesday,  ScheduleWeekday::wednesday,
    ScheduleWeekday::thursday, ScheduleWeekday::friday, ScheduleWeekday::saturday};

constexpr int rawValue(ScheduleWeekday day) { return static_cast<int>(day); }

// None for a number outside 1 to 7.
constexpr std::optional<ScheduleWeekday> scheduleWeekday(long long number) {
    if (number < 1 || number > 7) return std::nullopt;
    return static_cast<ScheduleWeekday>(number);
}

// "Sun" to "Sat", the same in every language.
constexpr std::string_view shortName(ScheduleWeekday day) {
    constexpr std::array<std::string_view, 7> kNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return kNames[static_cast<std::size_t>(rawValue(day) - 1)];
}

// Saturday before Sunday.
constexpr ScheduleWeekday dayBefore(ScheduleWeekday day) {
    return day == ScheduleWeekday::sunday ? ScheduleWeekday::saturday : static_cast<ScheduleWeekday>(rawValue(day) - 1);
}

}  // namespace vell
