#pragma once

#include "Vell/ItemManager/MoveDestination.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/MenuBar/MenuBarSectionName.h"

#include <optional>
#include <string>

namespace vell {

// A failed automatic move as its diagnostic report keeps it.
struct AutomaticMoveFailure {
    MenuBarItem item;
    std::optional<MoveDestination> destination;
    std::optional<MenuBarSectionName> expectedSection;
    std::string error;
    // "Automatic move requested by <requester>."
    std::string note;

    bool operator==(const AutomaticMoveFailure&) const = default;
};

}  // namespace vell
