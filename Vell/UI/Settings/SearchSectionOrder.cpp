/*
 * Works out which sections the search panel's list shows and swaps two of them, finding the
 * neighbour in the filtered list but exchanging places in the full stored order.
 */
#include "Vell/UI/Settings/SearchSectionOrder.h"

#include "Vell/Settings/AdvancedSettings.h"

#include <algorithm>
#include <utility>

namespace vell {

std::vector<MenuBarSectionName> visibleSearchSections(const AdvancedSettings& settings) {
    std::vector<MenuBarSectionName> listed = settings.searchSectionOrder.get();
    if (!settings.enableAlwaysHiddenSection.get()) std::erase(listed, MenuBarSectionName::alwaysHidden);
    return listed;
}

void moveSearchSection(AdvancedSettings& settings, MenuBarSectionName section, int offset) {
    const std::vector<MenuBarSectionName> listed = visibleSearchSections(settings);
    const auto found = std::ranges::find(listed, section);
    if (found == listed.end()) return;
    const auto target = (found - listed.begin()) + offset;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(listed.size())) return;
    // With visible, alwaysHidden, hidden stored and the always-hidden section disabled, the list
    // is visible, hidden. Moving hidden by -1 gives target 0, so it trades places with visible and
    // hidden, alwaysHidden, visible is stored.
    std::vector<MenuBarSectionName> order = settings.searchSectionOrder.get();
    const auto moved = std::ranges::find(order, section);
    const auto neighbour = std::ranges::find(order, listed[static_cast<std::size_t>(target)]);
    if (moved == order.end() || neighbour == order.end()) return;
    std::iter_swap(moved, neighbour);
    settings.searchSectionOrder.set(std::move(order));
}

}  // namespace vell
