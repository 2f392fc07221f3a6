#pragma once

#include <chrono>
#include <cmath>
#include <optional>

namespace vell {

// Dates that settings and records keep as plain numbers count seconds from 2001-01-01 00:00:00 UTC, as
// property-list dates do.
inline constexpr std::chrono::sys_seconds kReferenceDate{std::chrono::seconds{978307200}};

inline double secondsSinceReferenceDate(std::chrono::system_clock::time_point date) {
    return std::chrono::duration<double>(date - kReferenceDate).count();
}

// None for a number that is not finite or lies more than about 146 years from the reference date (half the
// clock's range, clear of overflow): a damaged stored value never becomes an arbitrary date.
inline std::optional<std::chrono::system_clock::time_point> dateFromSecondsSinceReferenceDate(double seconds) {
    using Date = std::chrono::system_clock::time_point;
    const double limit = std::chrono::duration<double>(Date::duration::max()).count() / 2;
    if (!std::isfinite(seconds) || std::abs(seconds) >= limit) {
        return std::nullopt;
    }
    return Date(kReferenceDate) + std::chrono::round<Date::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace vell
