/*
 * Checks the stored hidden position against its neighbours, where visible < hidden < always-hidden
 * is the right order, and offers a new value only when that order is broken or the bar holds no
 * managed items. The log wording is built from the same optional result.
 */
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/ItemManager/ControlItems/HiddenControlItemRepair.h"

namespace vell {

namespace {

// Between the visible and always-hidden neighbours, when they stand in order.
std::optional<HiddenControlItemRebuildPosition> repairedBetween(double visible, double alwaysHidden) {
    // Takes the midpoint: 2 and 5 give 3.5. Equal or reversed neighbours leave no room between
    // them, so there is no repair.
    if (alwaysHidden > visible) return HiddenControlItemRebuildPosition{(visible + alwaysHidden) / 2, false};
    return std::nullopt;
}

}  // namespace

std::optional<HiddenControlItemRebuildPosition> hiddenControlItemRebuildPosition(
    std::int64_t managedItemCount, const ControlItemStoredPositions& stored) {
    // Comes first, so an empty bar gets the seed whatever positions are stored.
    if (managedItemCount == 0) return HiddenControlItemRebuildPosition{1.0, true};
    if (!stored.hidden) return std::nullopt;
    const double hidden = *stored.hidden;
    // Equality counts as passed: visible 4 and hidden 4 with no always-hidden position give 5.
    if (stored.visible && *stored.visible >= hidden) {
        // At or right of the visible item.
        if (!stored.alwaysHidden) return HiddenControlItemRebuildPosition{*stored.visible + 1, false};
        return repairedBetween(*stored.visible, *stored.alwaysHidden);
    }
    // Reached only when the visible side is in order or not stored. Visible 1, hidden 6 and
    // always-hidden 5 give 3; without the visible position the result is 4.
    if (stored.alwaysHidden && hidden >= *stored.alwaysHidden) {
        // At or left of the always-hidden item.
        if (!stored.visible) return HiddenControlItemRebuildPosition{*stored.alwaysHidden - 1, false};
        return repairedBetween(*stored.visible, *stored.alwaysHidden);
    }
    return std::nullopt;
}

std::string rebuildPositionWording(const std::optional<HiddenControlItemRebuildPosition>& position) {
    if (!position) return " and keeping its stored position (the bar holds managed items)";
    if (position->isSeeded) return " at its seeded position (" + doubleDescription(position->value) + ")";
    return " at a repaired position (" + doubleDescription(position->value) +
           "); the stored one ordered H_ctrl outside its neighbours";
}

}  // namespace vell
