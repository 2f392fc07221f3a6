#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vell {

// Which of the three section dividers a control item is; in the order of the sections, visible first. The raw
// value is the status item's autosave name, under which the system keeps its position.
enum class ControlItemIdentifier { visible, hidden, alwaysHidden };

namespace detail {
inline constexpr std::array<std::string_view, 3> kControlItemAutosaveNames = {
    "Vell.ControlItem.Visible", "Vell.ControlItem.Hidden", "Vell.ControlItem.AlwaysHidden"};
}

constexpr std::string_view rawValue(ControlItemIdentifier identifier) {
    return detail::kControlItemAutosaveNames[static_cast<std::size_t>(identifier)];
}

// The identifier whose autosave name is exactly `text`; none for any other text (a spacer's name included).
constexpr std::optional<ControlItemIdentifier> controlItemIdentifier(std::string_view text) {
    for (std::size_t index = 0; index < detail::kControlItemAutosaveNames.size(); ++index) {
        if (detail::kControlItemAutosaveNames[index] == text) return static_cast<ControlItemIdentifier>(index);
    }
    return std::nullopt;
}

}  // namespace vell
