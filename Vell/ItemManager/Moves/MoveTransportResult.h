#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Vell/ItemManager/Moves/MoveGeometry.h"

namespace vell {

// What one transport attempt tells the attempt loop: the per-item step limit it used, whether the item's origin
// after the events is exactly its origin before the press, and the strategy (never `unsafePath`).
struct MoveTransportResult {
    Duration operationTimeout{};
    bool leftAtStartingOrigin = false;
    MoveStrategy strategy = MoveStrategy::teleport;

    bool operator==(const MoveTransportResult&) const = default;
};

}  // namespace vell
