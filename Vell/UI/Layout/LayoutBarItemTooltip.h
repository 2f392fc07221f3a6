#pragma once

#include "Vell/Automation/MenuBarItemTriggerSummary.h"

#include <QString>

#include <optional>
#include <string>

namespace vell {

// The display name as it is, or with the trigger that places the item: its name trimmed of blanks, else its
// conditions, after the trigger's item name and ": " when it has one.
QString layoutBarItemTooltipText(const std::string& displayName, const std::optional<MenuBarItemTriggerSummary>& trigger);

}  // namespace vell
