#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vell {

// What one cache pass builds its new cache from: the pass's dividers with their frames, the cache being filled
// for the pass's display, and the items shown only for a while with the places they return to. Made on the main
// thread; the dividers' frames are read from the window server when it is made.
struct CacheContext {
    // The dividers' live frames, or the frames recorded in their items when the window server has none.
    CacheContext(ControlItemPair controlItems, std::optional<std::uint32_t> displayID, const Bridging& bridging);

    // The section of an item by its live frame, or its recorded bounds when the window server has none.
    MenuBarSectionName section(const MenuBarItem& item) const;
    // The section of a frame, by x alone: visible at or right of the hidden divider's right edge; left of it
    // (touching its left edge counts as left) hidden, or always-hidden at or left of the always-hidden divider's
    // left edge. A frame overlapping a divider goes by its mid-point against the dividers' mid-points, a tie
    // going to the section on the right.
    MenuBarSectionName section(const Rect& frame) const;

    // The window server's, for the live frames.
    Bridging bridging;
    ControlItemPair controlItems;
    ItemCache cache;
    std::vector<std::pair<MenuBarItem, MoveDestination>> temporarilyShownItems;
    Rect hiddenControlItemBounds;
    // Empty without an always-hidden divider, else its one frame.
    std::vector<Rect> alwaysHiddenControlItemBounds;
};

}  // namespace vell
