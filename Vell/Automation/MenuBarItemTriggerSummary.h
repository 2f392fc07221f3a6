#pragma once

#include <string>

namespace vell {

// What the layout editor tells of the trigger that places an item: its name, the name of its item and its
// conditions as one text.
struct MenuBarItemTriggerSummary {
    std::string name;
    std::string itemDisplayName;
    std::string conditionSummary;

    bool operator==(const MenuBarItemTriggerSummary&) const = default;
};

}  // namespace vell
