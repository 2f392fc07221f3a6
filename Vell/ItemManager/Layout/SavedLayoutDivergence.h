#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace vell {

// One live item the saved order can speak for, as the divergence test sees it: the temporary-show exclusion looks
// at `tagIdentifier`, the saved-section lookup and the notch-ejection exclusion at `uniqueIdentifier`.
struct DivergenceCandidate {
    std::string tagIdentifier;
    std::string uniqueIdentifier;
    Rect bounds;
};

// The section the saved order gives an identifier, and one its base identifier: only entries saved under exactly one
// section, so that an identifier listed twice never counts as saved anywhere.
struct SavedSectionLookup {
    std::map<std::string, MenuBarSectionName> sectionByIdentifier;
    std::map<std::string, MenuBarSectionName> sectionByBaseIdentifier;

    bool isEmpty() const { return sectionByIdentifier.empty() && sectionByBaseIdentifier.empty(); }
    // By the identifier, else by its base identifier.
    std::optional<MenuBarSectionName> section(const std::string& identifier) const;
};

// The identifier up to, not including, its second colon; the whole identifier with fewer than two colons.
std::string savedLayoutBaseIdentifier(std::string_view identifier);

// Built from the visible, hidden and always-hidden lists of `order`; other keys are ignored.
SavedSectionLookup savedSectionsByIdentifier(const SectionOrder& order);

// Whether a candidate stands in another section than the saved one, judged by its frame against the dividers'. A
// temporarily shown candidate, one the saved order does not place, one straddling a divider and one in the hidden
// section among `ejectedIdentifiers` never diverge; false when the lookup is empty.
bool sectionDivergence(std::span<const DivergenceCandidate> candidates, const SavedSectionLookup& lookup,
                       const std::optional<Rect>& alwaysHiddenBounds, const std::set<std::string>& ejectedIdentifiers,
                       const std::set<std::string>& temporarilyShownIdentifiers, const Rect& hiddenBounds);

}  // namespace vell
