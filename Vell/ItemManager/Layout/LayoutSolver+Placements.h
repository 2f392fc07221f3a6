#pragma once

#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"
#include "Vell/ItemManager/Layout/LayoutSolver+UnmanagedPlacement.h"
#include "Vell/ItemManager/Layout/NewItemsPlacement.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/Items/MenuBarItem.h"

#include <array>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace vell::LayoutSolver {

// A section and a position in its saved list.
using SavedPosition = UnmanagedPlacement::Saved;

// Where the saved order lists `uid`, over its section keys only, in the order's key order: the uid itself, else
// (when normalising changes it) an entry of the same normalised identifier, else an entry of the same base (the
// first two non-empty colon-separated pieces; none when there are fewer). None when nothing matches.
std::optional<SavedPosition> savedPosition(const std::string& uid, const SectionOrder& savedSectionOrder);

// Each unmanaged uid's placement: its saved position; else, when the new-items placement names an anchor beside
// which to go, beside the first candidate that is the anchor or its canonical form; else its section's default
// place. The section is the new-items placement's, hidden for a key that names none. A repeated uid keeps the
// placement of its last occurrence.
std::unordered_map<std::string, UnmanagedPlacement> unmanagedPlacements(const std::vector<std::string>& unmanaged,
                                                                        const SectionOrder& savedSectionOrder,
                                                                        const NewItemsPlacement& newItemsPlacement,
                                                                        const std::set<std::string>& anchorCandidates);

// The identifiers of Control Center's items whose source process is not known.
UIDSet unresolvedControlCenterUIDs(std::span<const MenuBarItem> items);

// The uids, in order, that are in none of the three sets and none of the given single uids.
std::vector<std::string> unmanagedUIDs(const std::vector<std::string>& uids, const UIDSet& firstExcluded,
                                       const std::array<std::optional<std::string>, 3>& excludedUIDs,
                                       const UIDSet& secondExcluded, const UIDSet& thirdExcluded);

}  // namespace vell::LayoutSolver
