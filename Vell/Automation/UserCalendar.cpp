/*
 * Answers questions about wall-clock time and caseless text by handing them to ICU. One calendar
 * and locale, held behind a pointer, serve all the methods: time questions work on a clone moved
 * to the date asked about, so the shared calendar never changes after construction. Dates cross
 * into ICU as milliseconds and come back the same way. Text is converted from UTF-8 and
 * case-folded on both sides before it is compared.
 */
#include "Vell/Automation/UserCalendar.h"

#include "Vell/Foundation/LocaleCaseFolding.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cmath>

namespace vell {

namespace {

icu::UnicodeString unicodeOf(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// ICU counts milliseconds from 1970 in UTC; no offset is added, so WallInstant has to count from
// the same epoch.
UDate icuDate(WallInstant date) {
    return std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
}

WallInstant wallInstant(UDate milliseconds) {
    return WallInstant(std::chrono::duration_cast<WallInstant::duration>(std::chrono::duration<double, std::milli>(milliseconds)));
}

}  // namespace

struct UserCalendar::Zone {
    icu::Locale locale;
    std::unique_ptr<icu::Calendar> calendar;

    // The calendar adopts `timeZone`, so callers hand over ownership. If ICU can't make one, a GMT
    // calendar of the root locale stands in, while `locale` keeps the caller's choice for
    // formatting and folding.
    Zone(icu::TimeZone* timeZone, icu::Locale chosenLocale) : locale(std::move(chosenLocale)) {
        UErrorCode status = U_ZERO_ERROR;
        calendar.reset(icu::Calendar::createInstance(timeZone, locale, status));
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            calendar.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale::getRoot(), status));
        }
        // Clones inherit both options, and sameDayAt relies on them: with clocks going from 2:00
        // to 3:00, a request for 2:30 yields 3:00.
        calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    }

    // The calendar set to `date`: a fresh copy, so that a const calendar answers without changing.
    std::unique_ptr<icu::Calendar> at(WallInstant date) const {
        std::unique_ptr<icu::Calendar> copy(calendar->clone());
        UErrorCode status = U_ZERO_ERROR;
        copy->setTime(icuDate(date), status);
        return copy;
    }

    icu::UnicodeString folded(std::string_view text) const { return unicodeOf(text).foldCase(caseFoldingOptions(locale.getLanguage())); }
};

UserCalendar UserCalendar::current() {
    return UserCalendar(std::make_unique<Zone>(icu::TimeZone::createDefault(), icu::Locale::getDefault()));
}

// The locale name is copied because a string_view need not end in the NUL that c_str() provides.
UserCalendar::UserCalendar(std::string_view timeZoneID, std::string_view localeID)
    : zone_(std::make_unique<Zone>(icu::TimeZone::createTimeZone(unicodeOf(timeZoneID)),
                                   icu::Locale::createCanonical(std::string(localeID).c_str()))) {}

UserCalendar::UserCalendar(std::unique_ptr<Zone> zone) : zone_(std::move(zone)) {}
// Defaulted here, where Zone is complete. A moved-from calendar has no zone and may only be
// assigned to or destroyed.
UserCalendar::UserCalendar(UserCalendar&&) noexcept = default;
UserCalendar& UserCalendar::operator=(UserCalendar&&) noexcept = default;
UserCalendar::~UserCalendar() = default;

UserCalendar::LocalTime UserCalendar::localTime(WallInstant date) const {
    const auto calendar = zone_->at(date);
    UErrorCode status = U_ZERO_ERROR;
    const int hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    const int minute = calendar->get(UCAL_MINUTE, status);
    const int weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    // The three reads share one status, so a failure in any of them gives the default, Sunday at
    // minute 0. Otherwise 14:37 becomes 14 * 60 + 37 = 877.
    if (U_FAILURE(status)) return {};
    return {weekday, hour * 60 + minute};
}

std::optional<WallInstant> UserCalendar::sameDayAt(WallInstant date, std::int64_t hour, std::int64_t minute) const {
    // Checked before narrowing to 32 bits, and because a lenient ICU calendar would roll hour 24
    // into the next day.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    const auto calendar = zone_->at(date);
    calendar->set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(hour));
    calendar->set(UCAL_MINUTE, static_cast<int32_t>(minute));
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate result = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return wallInstant(result);
}

std::string UserCalendar::shortTimeText(WallInstant date) const {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, zone_->locale));
    std::string text;
    if (!format) return text;
    // Without this the text would be in the process's default time zone instead of the one chosen
    // here.
    format->setCalendar(*zone_->calendar);
    icu::UnicodeString formatted;
    format->format(icuDate(date), formatted);
    formatted.toUTF8String(text);
    return text;
}

bool UserCalendar::equalIgnoringCase(std::string_view first, std::string_view second) const {
    return zone_->folded(first) == zone_->folded(second);
}

// An empty `part` is never found, as ICU's indexOf gives -1 for it.
bool UserCalendar::containsIgnoringCase(std::string_view text, std::string_view part) const {
    return zone_->folded(text).indexOf(zone_->folded(part)) >= 0;
}

// Full case folding may change lengths: "Straße" equals "STRASSE".
bool equalIgnoringCaseInAnyLocale(std::string_view first, std::string_view second) {
    return unicodeOf(first).caseCompare(unicodeOf(second), U_FOLD_CASE_DEFAULT) == 0;
}

}  // namespace vell
