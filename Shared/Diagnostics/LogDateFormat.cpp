/*
 * Converts between wall-clock instants and local-time text. Both formatters split the instant with
 * localTime and share formatDate, differing in separators and milliseconds. The parser checks the
 * shape first, then reads the digits, then has mktime find the instant; as the file name form
 * carries no milliseconds, it yields a whole second.
 */
#include "Shared/Diagnostics/LogDateFormat.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <ctime>

namespace vell {

namespace {

struct LocalTime {
    std::tm fields{};
    int milliseconds = 0;
};

LocalTime localTime(WallInstant instant) {
    // Floor rounds toward the past, which keeps the milliseconds within 0 to 999 before 1970 too:
    // -0.25 s becomes second -1 plus 750 ms.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(instant);
    const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    LocalTime local;
    ::localtime_r(&time, &local.fields);
    local.milliseconds = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(instant - seconds).count());
    return local;
}

std::string formatDate(const std::tm& fields, char dateTimeSeparator, char timeSeparator) {
    // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024-01.
    return fmt::format("{:04}-{:02}-{:02}{}{:02}{}{:02}{}{:02}", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                       dateTimeSeparator, fields.tm_hour, timeSeparator, fields.tm_min, timeSeparator, fields.tm_sec);
}

// Reads `width` decimal digits at `position`, or none.
std::optional<int> digitsAt(std::string_view text, std::size_t position, std::size_t width) {
    // Does no bounds check: the caller must have made sure the text reaches `position + width`, as
    // the length test in parseFileNameStamp does.
    int value = 0;
    for (std::size_t i = position; i < position + width; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string formatLogTimestamp(WallInstant instant) {
    const auto local = localTime(instant);
    return fmt::format("{}.{:03}", formatDate(local.fields, ' ', ':'), local.milliseconds);
}

std::string formatFileNameStamp(WallInstant instant) { return formatDate(localTime(instant).fields, '_', '-'); }

std::optional<WallInstant> parseFileNameStamp(std::string_view text) {
    // yyyy-MM-dd_HH-mm-ss: the separators' positions, then each field's position and width.
    constexpr std::string_view kShape = "0000-00-00_00-00-00";
    if (text.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        // Only separators are compared here; the '0' places are left to digitsAt.
        if (kShape[i] != '0' && text[i] != kShape[i]) return std::nullopt;
    }
    constexpr std::array<std::pair<std::size_t, std::size_t>, 6> kFields{{{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}}};
    std::array<int, 6> values{};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const auto value = digitsAt(text, kFields[i].first, kFields[i].second);
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    std::tm fields{};
    fields.tm_year = values[0] - 1900;
    fields.tm_mon = values[1] - 1;
    fields.tm_mday = values[2];
    fields.tm_hour = values[3];
    fields.tm_min = values[4];
    fields.tm_sec = values[5];
    // A negative value lets mktime work out whether daylight saving applies on that date.
    fields.tm_isdst = -1;
    // Kept because mktime rewrites its argument: 2024-02-30 comes back as March 1, and the
    // differing month gives it away.
    const std::tm requested = fields;
    const std::time_t time = ::mktime(&fields);
    // mktime normalises out-of-range fields (month 13, day 32); such a text is no time stamp of ours.
    if (time == -1 || fields.tm_mon != requested.tm_mon || fields.tm_mday != requested.tm_mday) return std::nullopt;
    return std::chrono::system_clock::from_time_t(time);
}

}  // namespace vell
