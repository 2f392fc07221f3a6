/*
 * Turns the findings and steps of a layout apply into text and hands it back as strings; nothing
 * here writes to a log or keeps state. Each function joins fixed wording with its arguments, and
 * the two set dumps share one helper for their list form. The conditions the texts speak of, such
 * as a parked divider, are taken on trust from the caller and not tested here.
 */
#include "Vell/ItemManager/Layout/ProfileLayoutLogTexts.h"

#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/ItemManager/Common/ListText.h"

#include <vector>

namespace vell::ProfileLayoutLogTexts {

namespace {

// Before C++26 a std::string has no operator+ for a std::string_view, so each use below wraps this
// in a std::string first.
constexpr std::string_view kArrow = " \u2192 ";

// A std::set iterates in ascending order already.
std::string sortedList(const std::set<std::string>& identifiers) {
    // quotedList is handed a vector, so the set is copied into one here; the order carries over.
    return quotedList(std::vector<std::string>(identifiers.begin(), identifiers.end()));
}

}  // namespace

std::string unresolvedSourcePIDs(std::int64_t unresolved, std::int64_t total) {
    // With 3 and 4 this reads "skipping, 3/4 items have unresolved sourcePIDs". The numbers are
    // printed as given.
    return "applyProfileLayout: skipping, " + std::to_string(unresolved) + "/" + std::to_string(total) +
           " items have unresolved sourcePIDs (XPC resolution likely failed)";
}

std::string zeroWidthHiddenSection(double hiddenMinX, WindowID hiddenWindowID, std::optional<double> alwaysHiddenMaxX,
                                   std::optional<WindowID> alwaysHiddenWindowID) {
    // Each optional is tested on its own, so one may read "nil" while the other shows its value.
    return "applyProfileLayout: skipping (savedOrder); hidden section has zero width between the dividers "
           "(hidden.minX=" +
           doubleDescription(hiddenMinX) + " windowID=" + std::to_string(hiddenWindowID) +
           ", alwaysHidden.maxX=" + (alwaysHiddenMaxX ? doubleDescription(*alwaysHiddenMaxX) : "nil") +
           " windowID=" + (alwaysHiddenWindowID ? std::to_string(*alwaysHiddenWindowID) : "nil") + ")";
}

std::string currentHidden(const std::set<std::string>& identifiers) {
    return "Profile layout Phase 1: currentHidden=" + sortedList(identifiers);
}

std::string currentAlwaysHidden(const std::set<std::string>& identifiers) {
    return "Profile layout Phase 1: currentAH=" + sortedList(identifiers);
}

std::string hiddenDividerParkedBeforeItsMove(double minX) {
    return "Profile layout: H_ctrl is parked offscreen (minX=" + doubleDescription(minX) +
           "), skipping the boundary move";
}

std::string movingHiddenDivider(const MoveDestination& destination) {
    return "Profile layout: moving H_ctrl" + std::string(kArrow) + destination.logString();
}

std::string hiddenDividerParkedBeforeBoundaryMoves(double minX) {
    return "Profile layout: H_ctrl is parked offscreen (minX=" + doubleDescription(minX) +
           "), skipping the per-item boundary moves";
}

std::string boundaryOffendersLeftToSectionMoves(std::int64_t count) {
    // The "(s)" lets one wording serve a count of 1 and of 5 alike.
    return "Profile layout: " + std::to_string(count) +
           " boundary offender(s) not live and movable, leaving them to the LCS pass";
}

std::string boundaryOffenderBackingOff(const MenuBarItem& item) {
    return "Profile layout: " + item.logDescription() + " under move-failure backoff, skipping the boundary move";
}

std::string movingAcrossHiddenDivider(const MenuBarItem& item, const MoveDestination& destination) {
    return "Profile layout: moving " + item.logDescription() + std::string(kArrow) + destination.logString() +
           " to fix the H_ctrl boundary";
}

std::string boundaryMoveInterrupted(const MenuBarItem& item) {
    return "Profile layout: boundary move for " + item.logDescription() +
           " interrupted by a newer apply; leaving it unrecorded";
}

std::string boundaryMoveFailed(const MenuBarItem& item, const std::string& error) {
    return "Profile layout: failed to move " + item.logDescription() + " across the H_ctrl boundary: " + error;
}

std::string movingAlwaysHiddenDivider(const MoveDestination& destination) {
    return "Profile layout: moving AH_ctrl" + std::string(kArrow) + destination.logString();
}

std::string visibleBoundAnchorParked(const std::string& identifier, const MoveDestination& destination) {
    // The printed minX is read from the destination's own target item, so it belongs to the anchor
    // and not to the item named first, whose move is skipped.
    return "Profile layout: skipping the visible-bound move of " + identifier + ", its anchor " +
           destination.logString() + " is parked offscreen (minX=" +
           doubleDescription(destination.targetItem().bounds.minX()) + "); the drop would strand it";
}

}  // namespace vell::ProfileLayoutLogTexts
