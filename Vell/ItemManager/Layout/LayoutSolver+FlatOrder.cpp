/*
 * Maps the sections of the bar onto half-open index ranges of one flat list of identifiers. Both
 * bounds come from searching the list for the divider identifiers, so nothing is cached and a
 * result holds only until the list changes. With V for the icon, H and A for the dividers, the
 * order V a H b A c gives visible 1 to 2, hidden 3 to 4 and always-hidden 5 to 6, so no divider
 * falls inside a range.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+FlatOrder.h"

#include <algorithm>

namespace vell::LayoutSolver {

namespace {

std::optional<std::size_t> flatIndexOf(const std::vector<std::string>& flatOrder,
                                       const std::optional<std::string>& identifier) {
    // An unset identifier and one that is not in the order give the same answer, so callers handle
    // a missing divider in one way.
    if (!identifier) return std::nullopt;
    const auto found = std::ranges::find(flatOrder, *identifier);
    if (found == flatOrder.end()) return std::nullopt;
    return static_cast<std::size_t>(found - flatOrder.begin());
}

}  // namespace

std::size_t sectionStart(const std::vector<std::string>& flatOrder, MenuBarSectionName section,
                         const ControlIdentifiers& controls) {
    switch (section) {
    case MenuBarSectionName::visible:
        // Only an icon in front is stepped over; anywhere else it counts as an ordinary member and
        // the section starts at 0.
        return !flatOrder.empty() && controls.visible && flatOrder.front() == *controls.visible ? 1 : 0;
    case MenuBarSectionName::hidden: {
        const auto divider = flatIndexOf(flatOrder, controls.hidden);
        return divider ? *divider + 1 : flatOrder.size();
    }
    case MenuBarSectionName::alwaysHidden: {
        const auto divider = flatIndexOf(flatOrder, controls.alwaysHidden);
        return divider ? *divider + 1 : flatOrder.size();
    }
    }
    return flatOrder.size();
}

std::size_t sectionEnd(const std::vector<std::string>& flatOrder, MenuBarSectionName section,
                       const ControlIdentifiers& controls) {
    switch (section) {
    case MenuBarSectionName::visible:
        return flatIndexOf(flatOrder, controls.hidden).value_or(flatOrder.size());
    case MenuBarSectionName::hidden:
        return flatIndexOf(flatOrder, controls.alwaysHidden).value_or(flatOrder.size());
    case MenuBarSectionName::alwaysHidden:
        return flatOrder.size();
    }
    return flatOrder.size();
}

std::unordered_set<std::string> sectionMembers(const std::vector<std::string>& flatOrder, MenuBarSectionName section,
                                               const ControlIdentifiers& controls) {
    const std::size_t start = sectionStart(flatOrder, section, controls);
    const std::size_t end = sectionEnd(flatOrder, section, controls);
    // With a missing divider the start is the order's size, and with dividers in the wrong order
    // it can lie past the end; both must give an empty set before the iterators form a range.
    if (end <= start) return {};
    return {flatOrder.begin() + static_cast<std::ptrdiff_t>(start), flatOrder.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::size_t defaultInsertionIndex(const std::vector<std::string>& flatOrder, MenuBarSectionName section,
                                  const ControlIdentifiers& controls) {
    switch (section) {
    case MenuBarSectionName::visible:
        return sectionStart(flatOrder, section, controls);
    case MenuBarSectionName::hidden:
        // Without an always-hidden divider the hidden section runs to the end of the order, so its
        // right end is the order's size.
        return controls.alwaysHidden ? sectionStart(flatOrder, section, controls) : flatOrder.size();
    case MenuBarSectionName::alwaysHidden:
        return flatOrder.size();
    }
    return flatOrder.size();
}

}  // namespace vell::LayoutSolver
