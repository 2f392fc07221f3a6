#pragma once

#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/SourcePIDSeed.h"

#include <span>
#include <vector>

namespace vell {

// Gives an item without a source process the process that other resolved items of the same window title belong
// to, when exactly one process carries that title and it has at least two resolved items. Items whose process came
// from a seed (`restoredSeeds`) neither count nor lend their titles. `windows` are the items' records, by position.
void propagateSourcePIDs(std::vector<MenuBarItem>& items, std::span<const WindowInfo> windows,
                         const SourcePIDSeedsByWindow& restoredSeeds);

}  // namespace vell
