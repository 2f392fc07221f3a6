#pragma once

#include "Shared/WindowServer/UUID.h"

namespace vell {

// Which edge of a row a dragged trigger would land on: `below` when it comes from above, `above` from below.
enum class TriggerDropIndicatorPlacement { above, below };

// Where a dragged trigger would land: beside the trigger whose row shows the line.
struct TriggerDropIndicator {
    UUID targetID;
    TriggerDropIndicatorPlacement placement = TriggerDropIndicatorPlacement::above;

    bool operator==(const TriggerDropIndicator&) const = default;
};

}  // namespace vell
