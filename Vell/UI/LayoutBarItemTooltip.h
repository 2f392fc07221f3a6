#pragma once

#include <QString>

#include <optional>
#include <string>

namespace vell {

// The trigger that places an item, as its tooltip names it.
struct LayoutBarPlacingTrigger {
    std::string name;
    std::string itemDisplayName;
    std::string conditionSummary;
};

// The display name as it is, or with the trigger that places the item: its name trimmed of blanks, else its
// conditions, after the trigger's item name and ": " when it has one.
QString layoutBarItemTooltipText(const std::string& displayName, const std::optional<LayoutBarPlacingTrigger>& trigger);

}  // namespace vell
