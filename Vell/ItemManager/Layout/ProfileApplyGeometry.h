#pragma once

#include "Platform/Geometry/Geometry.h"

#include <optional>

namespace vell {

// The control items' frames a layout apply works from.
struct ProfileApplyGeometry {
    // The first visible control item's, none when no item is that one.
    std::optional<Rect> visibleControlItemBounds;
    Rect hiddenControlItemBounds;
    // None without an always-hidden control item.
    std::optional<Rect> alwaysHiddenControlItemBounds;

    bool operator==(const ProfileApplyGeometry&) const = default;
};

}  // namespace vell
