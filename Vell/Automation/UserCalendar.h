#pragma once

#include "Platform/Concurrency/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// The user's calendar, time zone and locale, as ICU has them: what the conditions tell time of day, weekdays and
// caseless text by. Made from the process's own, or from names a caller pins.
class UserCalendar {
public:
    // The process's default time zone and locale.
    static UserCalendar current();
    // An IANA time zone ("Europe/Berlin") and an ICU locale ("de_DE"); an unknown zone is UTC.
    UserCalendar(std::string_view timeZoneID, std::string_view localeID);
    UserCalendar(UserCalendar&&) noexcept;
    UserCalendar& operator=(UserCalendar&&) noexcept;
    ~UserCalendar();

    struct LocalTime {
        // 1 Sunday to 7 Saturday.
        int weekdayNumber = 1;
        int minutesSinceMidnight = 0;
    };
    LocalTime localTime(WallInstant date) const;

    // The date on the day of `date` at the hour and minute, seconds 0: where that time is skipped, the next that
    // exists; where it comes twice, the first. None for an hour outside 0 to 23 or a minute outside 0 to 59.
    std::optional<WallInstant> sameDayAt(WallInstant date, std::int64_t hour, std::int64_t minute) const;

    // The time of day of `date` in the locale's short time style, without the date.
    std::string shortTimeText(WallInstant date) const;

    // Text compared without regard to letter case under the locale's rules (Turkic languages fold the dotted
    // and dotless i their own way).
    bool equalIgnoringCase(std::string_view first, std::string_view second) const;
    bool containsIgnoringCase(std::string_view text, std::string_view part) const;

private:
    struct Zone;
    explicit UserCalendar(std::unique_ptr<Zone> zone);
    std::unique_ptr<Zone> zone_;
};

// Compared without regard to letter case by Unicode's rules for no particular language.
bool equalIgnoringCaseInAnyLocale(std::string_view first, std::string_view second);

}  // namespace vell
