/*
 * Supplies the radius picker's choices and converts between instants and minutes since midnight in
 * the user's calendar.
 */
#include "Vell/UI/Triggers/TriggerConditionHelpers.h"

#include "Vell/Automation/UserCalendar.h"

#include <algorithm>
#include <array>

namespace vell {

namespace {

constexpr std::array<double, 6> kRadiusChoices = {50, 100, 150, 300, 500, 1000};

}  // namespace

std::vector<double> radiusOptions(double current) {
    std::vector<double> options(kRadiusChoices.begin(), kRadiusChoices.end());
    // Compares exactly: 150 adds nothing, while 200 is added and sorted in between 150 and 300.
    if (std::find(options.begin(), options.end(), current) == options.end()) {
        options.push_back(current);
        std::sort(options.begin(), options.end());
    }
    return options;
}

std::int64_t minutesSinceMidnight(WallInstant date, const UserCalendar& calendar) {
    return calendar.localTime(date).minutesSinceMidnight;
}

WallInstant dateForMinutesSinceMidnight(std::int64_t minutes, const UserCalendar& calendar, WallInstant now) {
    // 570 minutes give 9:30 on the day of `now`; when the calendar returns no instant, `now` is
    // used.
    return calendar.sameDayAt(now, minutes / 60, minutes % 60).value_or(now);
}

}  // namespace vell
