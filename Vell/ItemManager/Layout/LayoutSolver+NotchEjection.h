#pragma once

#include "Vell/ItemManager/Layout/LayoutSolver+FlatOrder.h"
#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace vell::LayoutSolver {

// The visible items that leave for the hidden section so that what stays fits right of the notch, in the order
// of ejection, with the flat order and section map that result.
struct NotchEjectionPlan {
    std::vector<std::string> ejected;
    std::vector<std::string> flatOrder;
    SectionByUID sectionMap;

    bool operator==(const NotchEjectionPlan&) const = default;
};

// Plans against `availableWidth` (nothing for a width that is not a finite number above 0). The application's
// icon always stays and counts its width; a uid without a width counts 0. When the rest does not fit, every
// preferred uid goes and, of the others, those left of the longest run from the right that fits; else only the
// preferred uids left of the longest run from the right that still fits. Ejected uids go to the right end of
// the hidden section, the always-hidden divider (when given) is appended when the order lacks it, and nothing
// changes when that divider stands before the hidden one.
NotchEjectionPlan planNotchEjection(const std::vector<std::string>& flatOrder,
                                    const std::vector<std::string>& preferredEjections,
                                    const ControlIdentifiers& controls, const SectionByUID& sectionMap,
                                    const std::unordered_map<std::string, double>& widths, double availableWidth);

}  // namespace vell::LayoutSolver
