/*
 * Tests a moment against a daily window of minutes and a set of weekdays, using the calendar's
 * local time.
 */
#include "Vell/Automation/TriggerCondition.h"

#include "Vell/Automation/UserCalendar.h"

namespace vell {

bool TriggerCondition::isWithinSchedule(std::int64_t startMinutes, std::int64_t endMinutes,
                                        const std::set<ScheduleWeekday>& weekdays, WallInstant date,
                                        const UserCalendar& calendar) {
    if (startMinutes == endMinutes || weekdays.empty()) return false;
    const UserCalendar::LocalTime local = calendar.localTime(date);
    const std::int64_t current = local.minutesSinceMidnight;
    const ScheduleWeekday today = scheduleWeekday(local.weekdayNumber).value_or(ScheduleWeekday::sunday);
    // The start is included and the end is not: 540 to 1020 holds at 540 but not at 1020. For 1320
    // to 360 on Monday alone, Monday at 1380 and Tuesday at 300 both hold, Tuesday through
    // dayBefore().
    if (startMinutes < endMinutes) return startMinutes <= current && current < endMinutes && weekdays.contains(today);
    // Past midnight: the part after it belongs to the day the window began.
    return (current >= startMinutes && weekdays.contains(today)) ||
           (current < endMinutes && weekdays.contains(dayBefore(today)));
}

}  // namespace vell
