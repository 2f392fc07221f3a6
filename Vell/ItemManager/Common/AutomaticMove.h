#pragma once

#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <functional>
#include <optional>
#include <string>

namespace vell {

// One automatic relocation: the move with the automatic options, its stale and failure lines, and the report of a
// failure.
struct AutomaticMove {
    MenuBarItem item;
    MoveDestination destination;
    std::function<bool()> gate;
    std::string staleLine;
    std::string failureLine;
    std::optional<MenuBarSectionName> expectedSection;
    std::string requester;
};

}  // namespace vell
