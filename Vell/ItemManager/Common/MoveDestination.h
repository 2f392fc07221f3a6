#pragma once

#include "Vell/Items/MenuBarItem.h"

namespace vell {

// Where a move puts an item: to the left or to the right of another item. Equal when the side and the item are.
struct MoveDestination {
    enum class Side { leftOfItem, rightOfItem };

    static MoveDestination leftOfItem(MenuBarItem item) { return {Side::leftOfItem, std::move(item)}; }
    static MoveDestination rightOfItem(MenuBarItem item) { return {Side::rightOfItem, std::move(item)}; }

    Side side;
    MenuBarItem item;

    const MenuBarItem& targetItem() const { return item; }
    // "left of " or "right of " and the item's log description.
    std::string logString() const {
        return (side == Side::leftOfItem ? "left of " : "right of ") + item.logDescription();
    }

    bool operator==(const MoveDestination&) const = default;
};

}  // namespace vell
