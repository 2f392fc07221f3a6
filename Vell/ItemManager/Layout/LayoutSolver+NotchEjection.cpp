/*
 * Works out which visible items must leave so that the rest fit the available width, and rewrites
 * the order and section map to match. The flat order is read as visible items, hidden divider,
 * hidden items, always-hidden divider, always-hidden items. Widths are summed first to choose the
 * leaving uids, then the order is rebuilt section by section around the dividers. When nothing has
 * to leave or the input cannot be used, the order and map come back as they were given.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+NotchEjection.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_set>

namespace vell::LayoutSolver {

namespace {

// An item without a recorded width counts as 0, so it never pushes the total over the limit by
// itself.
double widthOf(const std::unordered_map<std::string, double>& widths, const std::string& uid) {
    const auto found = widths.find(uid);
    return found == widths.end() ? 0 : found->second;
}

// How many of `uids`, from the left, stay out of the longest run from the right that still fits when added to
// `startTotal`; a total equal to `availableWidth` fits.
std::size_t countLeftOfFittingRun(const std::vector<std::string>& uids, double startTotal, double availableWidth,
                                  const std::unordered_map<std::string, double>& widths) {
    double total = startTotal;
    std::size_t kept = uids.size();
    while (kept > 0 && total + widthOf(widths, uids[kept - 1]) <= availableWidth) {
        total += widthOf(widths, uids[--kept]);
    }
    return kept;
}

// Preferred uids give way first. With width 100, icon 20, others 60 and preferred a and b of 15
// each, the base is 80: b fits at 95, a would make 110, so only a leaves. If the others alone are
// too wide, every preferred uid leaves, followed by as many of the others from the left as needed.
std::vector<std::string> ejectedUIDs(const std::vector<std::string>& visible,
                                     const std::vector<std::string>& preferredEjections, double iconWidth,
                                     const std::unordered_map<std::string, double>& widths, double availableWidth) {
    std::vector<std::string> preferred;
    std::vector<std::string> others;
    for (const std::string& uid : visible) {
        const bool isPreferred = std::ranges::find(preferredEjections, uid) != preferredEjections.end();
        (isPreferred ? preferred : others).push_back(uid);
    }
    double base = iconWidth;
    for (const std::string& uid : others) base += widthOf(widths, uid);
    if (base > availableWidth) {
        const std::size_t left = countLeftOfFittingRun(others, iconWidth, availableWidth, widths);
        preferred.insert(preferred.end(), others.begin(), others.begin() + static_cast<std::ptrdiff_t>(left));
        return preferred;
    }
    preferred.resize(countLeftOfFittingRun(preferred, base, availableWidth, widths));
    return preferred;
}

// Answers the order's size for a uid it lacks, which the caller treats as "no such divider".
std::size_t positionOf(const std::vector<std::string>& order, const std::string& uid) {
    return static_cast<std::size_t>(std::ranges::find(order, uid) - order.begin());
}

}  // namespace

NotchEjectionPlan planNotchEjection(const std::vector<std::string>& flatOrder,
                                    const std::vector<std::string>& preferredEjections,
                                    const ControlIdentifiers& controls, const SectionByUID& sectionMap,
                                    const std::unordered_map<std::string, double>& widths, double availableWidth) {
    NotchEjectionPlan unchanged{{}, flatOrder, sectionMap};
    if (!std::isfinite(availableWidth) || availableWidth <= 0) return unchanged;

    const std::size_t visibleEnd = positionOf(flatOrder, controls.hidden);
    std::vector<std::string> visible;
    // The icon is kept out of the choice, so it is never ejected, but its width is still charged
    // through `iconWidth`.
    std::copy_if(flatOrder.begin(), flatOrder.begin() + static_cast<std::ptrdiff_t>(visibleEnd),
                 std::back_inserter(visible), [&](const std::string& uid) { return uid != controls.visible; });
    const double iconWidth = controls.visible ? widthOf(widths, *controls.visible) : 0;
    std::vector<std::string> ejected = ejectedUIDs(visible, preferredEjections, iconWidth, widths, availableWidth);
    if (ejected.empty()) return unchanged;

    const std::size_t size = flatOrder.size();
    const std::size_t hiddenStart = visibleEnd == size ? size : visibleEnd + 1;
    const std::size_t alwaysHiddenPosition = controls.alwaysHidden ? positionOf(flatOrder, *controls.alwaysHidden) : size;
    const std::size_t hiddenEnd = alwaysHiddenPosition;
    const std::size_t alwaysHiddenStart = alwaysHiddenPosition == size ? size : alwaysHiddenPosition + 1;
    // An always-hidden divider standing before the hidden one would make the hidden range run
    // backwards, and the copy below needs its start no later than its end. Equal positions are
    // fine and mean an empty hidden section.
    if (hiddenEnd < hiddenStart) return unchanged;

    const std::unordered_set<std::string> leaving(ejected.begin(), ejected.end());
    std::vector<std::string> order;
    const auto appendStaying = [&](std::size_t from, std::size_t to) {
        std::copy_if(flatOrder.begin() + static_cast<std::ptrdiff_t>(from),
                     flatOrder.begin() + static_cast<std::ptrdiff_t>(to), std::back_inserter(order),
                     [&](const std::string& uid) { return !leaving.contains(uid); });
    };
    appendStaying(0, visibleEnd);
    order.push_back(controls.hidden);
    appendStaying(hiddenStart, hiddenEnd);
    // Ejected uids close the hidden section, directly before the always-hidden divider, so the
    // items already hidden keep their order ahead of them.
    order.insert(order.end(), ejected.begin(), ejected.end());
    if (controls.alwaysHidden) {
        order.push_back(*controls.alwaysHidden);
        appendStaying(alwaysHiddenStart, size);
    }
    SectionByUID map = sectionMap;
    // Overwrites an existing entry and adds a missing one, since a uid absent from the map would
    // count as visible.
    for (const std::string& uid : ejected) map.insert_or_assign(uid, "hidden");
    return {std::move(ejected), std::move(order), std::move(map)};
}

}  // namespace vell::LayoutSolver
