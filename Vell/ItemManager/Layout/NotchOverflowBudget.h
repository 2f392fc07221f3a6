#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/Items/MenuBarItem.h"

#include <span>
#include <string>

namespace vell {

struct Screen;

// The room right of the notch as one measurement saw it: where it ends on the right, the width left in it for
// the visible section's movable items (zero or negative when none is left), and the measurement as one line of
// text for the logs.
struct NotchOverflowBudget {
    std::string summary;
    double availableWidth = 0;
    double rightBoundary = 0;

    bool operator==(const NotchOverflowBudget&) const = default;

    // The room right of the notch on `screen`: it ends at Control Center's icon, else at the screen's right edge;
    // 24 points are kept free right of the notch, and the items the rebalance may not move that stand wholly in
    // the room take their widths from it (transient indicators, resolved generic Control Center slots and Control
    // Center items without a source process aside). `spacingOffset` enters the summary only.
    static NotchOverflowBudget measure(std::span<const MenuBarItem> items, const Screen& screen, int spacingOffset,
                                       const Rect& notch);
    // Where the room right of the notch ends on `screen`: at Control Center's icon, else at the screen's right edge.
    static double rightBoundaryOf(std::span<const MenuBarItem> items, const Screen& screen);
};

}  // namespace vell
