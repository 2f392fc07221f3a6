#pragma once

#include "Vell/Items/MenuBarItem.h"

#include <optional>

namespace vell {

// The section dividers as found in one reading of the menu bar: the hidden section's control item and, when the
// always-hidden section is in the bar, its control item. A snapshot, like the items themselves.
struct ControlItemPair {
    // How `hidden` was identified. A pair matched only by the application's own accessibility frames is
    // provisional.
    enum class Resolution { identity, axFrameCorrelation };

    MenuBarItem hidden;
    std::optional<MenuBarItem> alwaysHidden;
    Resolution resolution = Resolution::identity;
};

}  // namespace vell
