#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <chrono>
#include <cmath>
#include <optional>

namespace vell {

// Dates that settings and records keep as plain numbers count seconds from 2001-01-01 00:00:00 UTC, as
// property-list dates do.
inline constexpr PlistDate kReferenceDate{std::chrono::seconds{978307200}};

inline double secondsSinceReferenceDate(PlistDate date) {
    return std::chrono::duration<double>(date - kReferenceDate).count();
}

// None for a number that is not finite or lies more than about 146 years from the reference date (half the
// clock's range, clear of overflow): a damaged stored value never becomes an arbitrary date.
inline std::optional<PlistDate> dateFromSecondsSinceReferenceDate(double seconds) {
    const double limit = std::chrono::duration<double>(PlistDate::duration::max()).count() / 2;
    if (!std::isfinite(seconds) || std::abs(seconds) >= limit) {
        return std::nullopt;
    }
    return kReferenceDate + std::chrono::round<PlistDate::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace vell
