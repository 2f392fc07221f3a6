/*
 * Sorts the eligible items into the three sections and counts how many sit in the wrong concealed
 * one. The section of each window is settled first, then turned into sets of tag identifiers,
 * which the two counts compare with the desired sets. Nothing here moves an item or changes its
 * arguments.
 */
#include "Vell/ItemManager/Layout/ProfileLayoutClassification.h"

#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"

#include <algorithm>
#include <iterator>

namespace vell::ProfileLayoutClassification {

// The result refers into `order`, or to a shared empty list when the section has no entry, so the
// map must outlive it.
const std::vector<std::string>& layoutList(const std::map<std::string, std::vector<std::string>>& order,
                                           MenuBarSectionName section) {
    static const std::vector<std::string> none;
    const auto found = order.find(std::string(rawValue(section)));
    return found == order.end() ? none : found->second;
}

SectionsByWindow sectionsByWindow(std::span<const MenuBarItem> items, const CacheContext& context) {
    SectionsByWindow sections;
    for (const MenuBarItem& item : items) {
        // With a repeated window, `emplace` keeps the section found first.
        if (LayoutSolver::isEligibleForProfileMove(item)) sections.emplace(item.windowID, context.section(item));
    }
    return sections;
}

Sections currentSections(std::span<const MenuBarItem> items, const SectionsByWindow& sections) {
    Sections current;
    for (const MenuBarItem& item : items) {
        if (!LayoutSolver::isEligibleForProfileMove(item)) continue;
        const auto found = sections.find(item.windowID);
        // An item whose window is not in the map, such as one read after the map was built, is
        // left out instead of guessed.
        if (found == sections.end()) continue;
        switch (found->second) {
            case MenuBarSectionName::visible: current.visible.insert(item.tag.tagIdentifier()); break;
            case MenuBarSectionName::hidden: current.hidden.insert(item.tag.tagIdentifier()); break;
            case MenuBarSectionName::alwaysHidden: current.alwaysHidden.insert(item.tag.tagIdentifier()); break;
        }
    }
    return current;
}

std::set<std::string> intersection(const std::set<std::string>& first, const std::set<std::string>& second) {
    std::set<std::string> common;
    // The algorithm needs sorted input, which `std::set` provides.
    std::ranges::set_intersection(first, second, std::inserter(common, common.end()));
    return common;
}

std::set<std::string> difference(const std::set<std::string>& first, const std::set<std::string>& second) {
    std::set<std::string> rest;
    std::ranges::set_difference(first, second, std::inserter(rest, rest.end()));
    return rest;
}

// Counts only crossings between the two concealed sections. With a and b hidden, c always hidden,
// and b and c wanted hidden, a always hidden, both a and c cross: 2. An identifier wanted in both
// sections is not counted, as each difference removes it.
std::int64_t crossSectionMoves(const Sections& current, const std::set<std::string>& desiredHidden,
                               const std::set<std::string>& desiredAlwaysHidden) {
    const auto toAlwaysHidden = intersection(desiredAlwaysHidden, difference(current.hidden, desiredHidden));
    const auto toHidden = intersection(desiredHidden, difference(current.alwaysHidden, desiredAlwaysHidden));
    return static_cast<std::int64_t>(toAlwaysHidden.size() + toHidden.size());
}

// Unlike the count above, this one keeps identifiers wanted in both sections: a hidden item named
// by both lists adds 1 here and 0 there.
std::int64_t totalSectionMismatch(const Sections& current, const std::set<std::string>& desiredHidden,
                                  const std::set<std::string>& desiredAlwaysHidden) {
    return static_cast<std::int64_t>(intersection(desiredHidden, current.alwaysHidden).size() +
                                     intersection(desiredAlwaysHidden, current.hidden).size());
}

}  // namespace vell::ProfileLayoutClassification
