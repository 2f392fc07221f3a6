/*
 * Turns weekdays, times of day and bundle identifiers into short display text, falling back to
 * something readable when a lookup fails.
 */
#include "Vell/Automation/TriggerCondition.h"

#include "Platform/Workspace/Workspace.h"
#include "Vell/Automation/UserCalendar.h"

#include <filesystem>

namespace vell {

std::string TriggerCondition::weekdaysText(const std::set<ScheduleWeekday>& weekdays) {
    // A set has no duplicates, so comparing sizes is enough to recognise the full week.
    if (weekdays.size() == kAllScheduleWeekdays.size()) return "every day";
    if (weekdays.empty()) return "no days";
    std::string text;
    for (const ScheduleWeekday day : weekdays) {
        if (!text.empty()) text += ", ";
        text += shortName(day);
    }
    return text;
}

std::string TriggerCondition::timeText(std::int64_t minutesSinceMidnight, const UserCalendar& calendar, WallInstant now) {
    // Splits the minutes into hour and minute: 570 gives 9 and 30.
    const auto time = calendar.sameDayAt(now, minutesSinceMidnight / 60, minutesSinceMidnight % 60);
    return calendar.shortTimeText(time.value_or(now));
}

std::string TriggerCondition::appDisplayName(const std::string& bundleID, Workspace& workspace) {
    if (const auto path = workspace.applicationPath(bundleID)) {
        std::filesystem::path location(*path);
        // A path ending in a slash, such as "/Applications/Foo.app/", has no file name. Its parent
        // path is the same without the slash, from which stem() gives "Foo".
        if (!location.has_filename()) location = location.parent_path();
        const std::string name = location.stem().string();
        if (!name.empty()) return name;
    }
    return bundleID;
}

}  // namespace vell
