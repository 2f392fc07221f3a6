#pragma once

#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/Items/MenuBarItem.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace vell::ProfileLayoutLogTexts {

// The step lines of a layout apply that name items, destinations, coordinates or sets, each built in one place so
// that every phase writes them alike: items and destinations in their log forms, coordinates as doubles, sets
// sorted and quoted.

std::string unresolvedSourcePIDs(std::int64_t unresolved, std::int64_t total);
// The always-hidden divider's values read "nil" without that divider.
std::string zeroWidthHiddenSection(double hiddenMinX, WindowID hiddenWindowID, std::optional<double> alwaysHiddenMaxX,
                                   std::optional<WindowID> alwaysHiddenWindowID);
std::string currentHidden(const std::set<std::string>& identifiers);
std::string currentAlwaysHidden(const std::set<std::string>& identifiers);
std::string hiddenDividerParkedBeforeItsMove(double minX);
std::string movingHiddenDivider(const MoveDestination& destination);
std::string hiddenDividerParkedBeforeBoundaryMoves(double minX);
std::string boundaryOffendersLeftToSectionMoves(std::int64_t count);
std::string boundaryOffenderBackingOff(const MenuBarItem& item);
std::string movingAcrossHiddenDivider(const MenuBarItem& item, const MoveDestination& destination);
std::string boundaryMoveInterrupted(const MenuBarItem& item);
std::string boundaryMoveFailed(const MenuBarItem& item, const std::string& error);
std::string movingAlwaysHiddenDivider(const MoveDestination& destination);
std::string visibleBoundAnchorParked(const std::string& identifier, const MoveDestination& destination);

}  // namespace vell::ProfileLayoutLogTexts
