#pragma once

#include "Platform/Concurrency/Clock.h"

#include <cstdint>
#include <vector>

namespace vell {

class UserCalendar;

// The "Radius" choices in metres, ascending: 50, 100, 150, 300, 500 and 1000, and `current` among them when it
// is none of these, so the picker always holds the stored radius.
std::vector<double> radiusOptions(double current);

// Hour × 60 + minute of `date` in the calendar's time zone; seconds are dropped.
std::int64_t minutesSinceMidnight(WallInstant date, const UserCalendar& calendar);

// What a time picker shows for a stored time of day: the day of `now` at hour minutes / 60 and minute
// minutes mod 60, a time the clock skips that day read as the next that exists and a repeated one as the first;
// `now` itself when the minutes name no time of day.
WallInstant dateForMinutesSinceMidnight(std::int64_t minutes, const UserCalendar& calendar, WallInstant now);

}  // namespace vell
