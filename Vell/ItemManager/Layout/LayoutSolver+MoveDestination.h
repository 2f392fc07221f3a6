#pragma once

#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"
#include "Vell/Items/MenuBarItem.h"

#include <vector>

namespace vell::LayoutSolver {

// The move that carries out a planned destination: beside the first live item with the anchor's identifier that
// can be moved (a Control Center slot of no known owner cannot serve), else at `fallbackSection`'s boundary. A
// boundary is right of the hidden divider for the visible section, left of it for the hidden one, and left of
// the always-hidden divider (or of the hidden one when there is none) for the always-hidden one.
MoveDestination moveDestination(const LCSPlannedDestination& destination, const std::vector<MenuBarItem>& items,
                                const ControlItemPair& controlItems, MenuBarSectionName fallbackSection);

}  // namespace vell::LayoutSolver
