#pragma once

#include "Vell/ItemManager/Layout/LayoutSolver+FlatOrder.h"
#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"
#include "Vell/ItemManager/Layout/LayoutSolver+UnmanagedPlacement.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vell::LayoutSolver {

// A flat order of the whole bar and the section key of each identifier in it.
struct TargetOrder {
    std::vector<std::string> flatOrder;
    SectionByUID sectionByIdentifier;

    bool operator==(const TargetOrder&) const = default;
};

// Where an item saved at `index` of `section` goes among the `present` identifiers: left of the first saved one
// after it that is present, else (when it was not first) right of the last present one before it, else at the
// section's boundary.
LCSPlannedDestination savedNeighbourDestination(int index, MenuBarSectionName section, const SectionOrder& savedOrder,
                                                const std::unordered_set<std::string>& present);

// `flatOrder` and its section map with the `unmanaged` identifiers put in by their `placements`, never one twice: the saved ones first
// (by section, then saved index) beside their saved neighbours, then the anchored ones beside their anchors in
// list order, then the new ones at their sections' default places in list order. Identifiers without a placement
// stay out.
TargetOrder resolveTargetOrder(const std::unordered_map<std::string, UnmanagedPlacement>& placements,
                               const std::vector<std::string>& unmanaged, std::vector<std::string> flatOrder,
                               SectionByUID sectionByIdentifier, const SectionOrder& savedOrder,
                               const ControlIdentifiers& controls);

}  // namespace vell::LayoutSolver
