#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/Items/MenuBarItem.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace vell {

// What a cache pass hands the saved-layout apply: its reading, what the cache held when the pass began, and
// how the apply may go about it.
struct SavedLayoutApplyRequest {
    std::vector<MenuBarItem> items;
    std::vector<WindowID> cachedItemWindowIDs;
    std::optional<DisplayID> itemCacheDisplayID;
    std::set<WindowID> cachedControlCenterGenericWindowIDs;
    ControlItemPair controlItems;
    // The active menu-bar display when the pass began.
    std::optional<DisplayID> displayID;
    bool bypassCooldown = false;
    // Dispatched while the menu bar settles after start-up, ahead of the ordinary passes.
    bool isEarlyApply = false;
    // Asked when the apply starts and right before its moves; false skips the apply.
    std::function<bool()> preflight;
};

}  // namespace vell
