#pragma once

#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <vector>

namespace vell {

class AdvancedSettings;

// The search panel's order of sections as the Advanced pane edits it.

// The sections listed: the stored order, without the always-hidden section while it is disabled. A section missing
// from the stored order is not listed.
std::vector<MenuBarSectionName> visibleSearchSections(const AdvancedSettings& settings);

// Swaps `section` with its listed neighbour `offset` places away (-1 up, +1 down) at the places both hold in the
// stored order, which is stored at once; an unlisted entry keeps its place. Nothing happens when the section is
// not listed, the neighbour would lie outside the list, or either is missing from the stored order.
void moveSearchSection(AdvancedSettings& settings, MenuBarSectionName section, int offset);

}  // namespace vell
