#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/ItemManager/ItemCache.h"

#include <cstdint>
#include <optional>

namespace vell {

struct ControlItemPair;

// What one cache pass sorts the items of a reading into: the storage it fills for its display and the dividers'
// frames that decide each item's section.
struct CacheContext {
    CacheContext(const ControlItemPair& controlItems, std::uint32_t displayID);

    // Visible at or right of the hidden divider's right edge, always-hidden at or left of the always-hidden
    // divider's left edge, hidden between; an item that straddles a divider goes by its mid-point, and one whose
    // mid-point lies on a divider is in no section.
    std::optional<MenuBarSectionName> section(const Rect& frame) const;

    ItemCache cache;
    Rect hiddenBounds;
    std::optional<Rect> alwaysHiddenBounds;
};

}  // namespace vell
