#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vell {

// Whether the diagnostic log also starts a new file after an hour or a day; stored by its raw text.
enum class LogRotationInterval { off, hourly, daily };

namespace detail {
inline constexpr std::array<std::string_view, 3> kLogRotationIntervalRawValues = {"off", "hourly", "daily"};
}

constexpr std::string_view rawValue(LogRotationInterval interval) {
    return detail::kLogRotationIntervalRawValues[static_cast<std::size_t>(interval)];
}

// The case whose raw text is exactly `text`.
constexpr std::optional<LogRotationInterval> logRotationInterval(std::string_view text) {
    for (std::size_t index = 0; index < detail::kLogRotationIntervalRawValues.size(); ++index) {
        if (detail::kLogRotationIntervalRawValues[index] == text) return static_cast<LogRotationInterval>(index);
    }
    return std::nullopt;
}

// 0 (no rotation by time), 3600 or 86400.
constexpr double seconds(LogRotationInterval interval) {
    constexpr std::array<double, 3> kSeconds = {0, 3600, 86400};
    return kSeconds[static_cast<std::size_t>(interval)];
}

}  // namespace vell
