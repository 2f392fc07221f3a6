#pragma once

#include <array>
#include <string_view>

namespace vell {

// How the triggers pane lists its rows: every row open, or each row closed to its header until the person opens
// it. Only the pane's own state: never stored.
enum class TriggerListDisplayMode { expanded, compact };

inline constexpr std::array<TriggerListDisplayMode, 2> kAllTriggerListDisplayModes = {TriggerListDisplayMode::expanded,
                                                                                      TriggerListDisplayMode::compact};

// "expanded", "compact".
constexpr std::string_view rawValue(TriggerListDisplayMode mode) {
    return mode == TriggerListDisplayMode::expanded ? "expanded" : "compact";
}
// "Expanded", "Compact", shown as they stand.
constexpr std::string_view title(TriggerListDisplayMode mode) {
    return mode == TriggerListDisplayMode::expanded ? "Expanded" : "Compact";
}

}  // namespace vell
