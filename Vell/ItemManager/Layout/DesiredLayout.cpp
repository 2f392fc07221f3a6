/*
 * Converts a string-keyed section order into one keyed by section names and back, so text that
 * names no section is lost on the round trip.
 */
#include "Vell/ItemManager/Layout/DesiredLayout.h"

namespace vell {

DesiredLayout::DesiredLayout(const SectionOrder& sectionOrder, NewItemsPlacement newItemsPlacement,
                             std::set<std::string> pinnedHiddenBundleIDs,
                             std::set<std::string> pinnedAlwaysHiddenBundleIDs)
    : pinnedHiddenBundleIDs(std::move(pinnedHiddenBundleIDs)),
      pinnedAlwaysHiddenBundleIDs(std::move(pinnedAlwaysHiddenBundleIDs)),
      newItemsPlacement(std::move(newItemsPlacement)) {
    // The parameter hides the member of the same name, hence `this->`. An unrecognised key is
    // skipped without a log line or an error, and its identifiers go with it.
    for (const auto& [key, identifiers] : sectionOrder) {
        if (const auto section = menuBarSectionName(key)) this->sectionOrder[*section] = identifiers;
    }
}

SectionOrder DesiredLayout::stringKeyedSectionOrder() const {
    SectionOrder keyed;
    for (const auto& [section, identifiers] : sectionOrder) keyed[std::string(rawValue(section))] = identifiers;
    return keyed;
}

}  // namespace vell
