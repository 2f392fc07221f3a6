/*
 * Steps and runs the selection through the virtual row queries alone, starting from the first row
 * that holds the selected identifier.
 */
#include "Vell/UI/Kit/SectionedListRows.h"

namespace vell {

void SectionedListRows::selectNext() {
    const std::optional<int> selected = firstSelectedRow();
    if (!selected) return;
    // With a heading at row 2, a step from row 1 passes it and selects row 3.
    for (int row = *selected + 1; row < count(); ++row) {
        if (isSelectable(row)) return select(row);
    }
}

void SectionedListRows::selectPrevious() {
    const std::optional<int> selected = firstSelectedRow();
    if (!selected) return;
    for (int row = *selected - 1; row >= 0; --row) {
        if (isSelectable(row)) return select(row);
    }
}

void SectionedListRows::activateSelection() {
    if (const std::optional<int> selected = firstSelectedRow()) activate(*selected);
}

}  // namespace vell
