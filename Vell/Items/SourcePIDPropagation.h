#pragma once

#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Items/MenuBarItem.h"

#include <span>
#include <unordered_set>
#include <vector>

namespace vell {

// Gives an item without a source process the process that other resolved items of the same window title belong
// to, when exactly one process carries that title and it has at least two resolved items. Items whose process came
// from a seed (`restoredWindowIDs`) neither count nor lend their titles. `windows` are the items' records, by
// position.
void propagateSourcePIDs(std::vector<MenuBarItem>& items, std::span<const WindowInfo> windows,
                         const std::unordered_set<WindowID>& restoredWindowIDs);

}  // namespace vell
