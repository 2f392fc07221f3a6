#pragma once

#include "Vell/Items/MenuBarItemFacts.h"
#include "Vell/Items/MenuBarItemResolution.h"
#include "Vell/Items/SourcePIDSeed.h"

#include <span>

namespace vell {

// Gives a window without a source process the process that other resolved windows of the same title belong to,
// when exactly one process carries that title and it has at least two resolved windows. Windows whose process
// came from a seed (`restoredSeeds`) neither count nor lend their titles. Dividers are left alone; the pass
// gives the new source its application.
void propagateSourcePIDs(std::span<MenuBarItemFacts> facts, const SourcePIDSeedsByWindow& restoredSeeds,
                         MenuBarItemResolution& resolution);

}  // namespace vell
