/*
 * Decides from the frames of items and dividers whether a saved-layout apply has to be given up.
 * The notch check runs early, before the applier first suspends; the divider checks run last
 * before dispatch, starting with the zero-width one. A true result from the "refuses" methods
 * means stop, while the settled check returns true to go on. Some refusals also start a repair of
 * the dividers, so a refused apply can still have effects.
 */
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"

#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/Layout/NotchOverflowBudget.h"
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vell {

namespace {

// Both refusals that report the hidden divider pass this as their context, so the two calls read
// alike to the receiver.
constexpr std::string_view kSavedLayoutRepairContext = "applySavedLayout";

std::vector<Rect> savedLayoutItemFrames(std::span<const MenuBarItem> items) {
    std::vector<Rect> frames;
    frames.reserve(items.size());
    for (const MenuBarItem& item : items) frames.push_back(item.bounds);
    return frames;
}

// The mid point of each item's frame, in order.
std::vector<Point> savedLayoutItemMidpoints(std::span<const MenuBarItem> items) {
    // One point stands for each item, so an item whose frame straddles two displays counts for the
    // one holding its middle.
    std::vector<Point> points;
    points.reserve(items.size());
    for (const MenuBarItem& item : items) points.push_back({item.bounds.midX(), item.bounds.midY()});
    return points;
}

// Used for the frames that may be missing, so the warning can still be written when a divider has
// no frame.
std::string savedLayoutMinXOrUnresolved(const std::optional<Rect>& frame) {
    return frame ? doubleDescription(frame->minX()) : std::string("unresolved");
}

}  // namespace

std::string SavedLayoutApplier::zeroWidthHiddenSectionMessage(std::string_view reason,
                                                              const ControlItemPair& controlItems) {
    // The edges printed are the two that refusesZeroWidthHiddenSection compares, which lets a
    // reader of the log redo the comparison.
    const auto& alwaysHidden = controlItems.alwaysHidden;
    return "applySavedLayout: skipping (" + std::string(reason) +
           "); hidden section has zero width between the dividers (hidden.minX=" +
           doubleDescription(controlItems.hidden.bounds.minX()) +
           " windowID=" + std::to_string(controlItems.hidden.windowID) +
           ", alwaysHidden.maxX=" + (alwaysHidden ? doubleDescription(alwaysHidden->bounds.maxX()) : "nil") +
           " windowID=" + (alwaysHidden ? std::to_string(alwaysHidden->windowID) : "nil") + ")";
}

bool SavedLayoutApplier::isMenuBarGeometrySettledForSavedLayout(std::span<const MenuBarItem> items) const {
    // The screen with the active menu bar comes first and the main screen is the fallback. With
    // neither there is nothing to measure, and the geometry counts as settled.
    std::optional<Screen> screen = ScreenGeometry::screenWithActiveMenuBar();
    if (!screen) screen = dependencies_.platform.screens().mainScreen();
    // Without an auxiliary top-left area or a notch frame the comparison below has no left edge to
    // use, so such a screen does not hold up the apply.
    if (!screen || !screen->auxiliaryTopLeftArea) return true;
    const std::optional<Rect> notch = ScreenGeometry::frameOfNotch(*screen);
    if (!notch) return true;
    const double rightBoundary = NotchOverflowBudget::rightBoundaryOf(items, *screen);
    // The boundary has to lie strictly right of the notch. With notch.maxX at 900, a boundary of
    // 1400 passes, while 900 or an infinite value means the frames are not yet usable and the
    // apply waits for a later attempt.
    if (std::isfinite(rightBoundary) && rightBoundary > notch->maxX()) return true;
    dependencies_.log.debug(
        "applySavedLayout: skipping, menu bar geometry not settled (rightBoundary=" + doubleDescription(rightBoundary) +
        ", notch.maxX=" + doubleDescription(notch->maxX()) + ")");
    return false;
}

bool SavedLayoutApplier::refusesZeroWidthHiddenSection(const SavedLayoutApplyRequest& request,
                                                       const std::string& reason, const SectionOrder& order) {
    const ControlItemPair& controlItems = request.controlItems;
    // The section's width is the gap between two dividers, so without the always-hidden one there
    // is nothing to measure.
    if (!controlItems.alwaysHidden) return false;
    const double hiddenMinX = controlItems.hidden.bounds.minX();
    const double alwaysHiddenMaxX = controlItems.alwaysHidden->bounds.maxX();
    const auto hidden = order.find(std::string(rawValue(MenuBarSectionName::hidden)));
    // A missing key and an empty list mean the same: the order puts nothing into the hidden
    // section, so its lack of width does no harm to this apply.
    const bool listsHiddenItems = hidden != order.end() && !hidden->second.empty();
    const std::vector<Rect> frames = savedLayoutItemFrames(request.items);
    // Either finding is enough: frames counted between the two divider edges, or items found on
    // screen with respect to the hidden divider's left edge.
    const bool hasItemsBetween =
        LayoutSolver::countFrames(frames, alwaysHiddenMaxX, hiddenMinX) != 0 ||
        LayoutSolver::areItemsOnScreen(frames, LayoutSolver::displayBoundsOfAllScreens(dependencies_.platform),
                                       hiddenMinX);
    // All three conditions must hold to refuse. With alwaysHidden.maxX at 500, a hidden.minX of
    // 500 or 480 leaves no room and is refused, while 501 leaves one point of width and passes.
    if (!hasItemsBetween || !listsHiddenItems || hiddenMinX > alwaysHiddenMaxX) return false;
    dependencies_.log.warning(zeroWidthHiddenSectionMessage(reason, controlItems));
    dependencies_.checkParkedHiddenControlItem(std::string(kSavedLayoutRepairContext), controlItems.hidden,
                                               request.items);
    return true;
}

// The parameters are references held across a suspension, so the caller must keep the request, the
// reason and the order alive and unmoved until this task has ended.
Task<bool> SavedLayoutApplier::refusesSavedLayoutDividers(const SavedLayoutApplyRequest& request,
                                                          const std::string& reason, const SectionOrder& order) {
    if (refusesZeroWidthHiddenSection(request, reason, order)) co_return true;
    const ControlItemPair& controlItems = request.controlItems;
    // The order test uses the frames worked out here rather than the pair's own bounds. The
    // visible and always-hidden frames may be missing, and a missing one drops its half of the
    // test.
    const ProfileApplyGeometry frames = ProfileLayoutApply::profileApplyGeometry(request.items, controlItems);
    const Rect& hidden = frames.hiddenControlItemBounds;
    const auto& visible = frames.visibleControlItemBounds;
    const auto& alwaysHidden = frames.alwaysHiddenControlItemBounds;
    // From left to right the dividers should stand always-hidden, hidden, visible. Each is
    // compared with the far edge of its right-hand neighbour, so a mere overlap passes: with
    // visible.maxX at 900, a hidden.minX of 899 is accepted and 900 is refused.
    if ((visible && hidden.minX() >= visible->maxX()) || (alwaysHidden && alwaysHidden->minX() >= hidden.maxX())) {
        dependencies_.log.warning(
            "applySavedLayout: skipping (" + reason + "); section dividers are out of order (visibleCtrl.minX=" +
            savedLayoutMinXOrUnresolved(visible) + ", hidden.minX=" + doubleDescription(hidden.minX()) +
            ", alwaysHiddenCtrl.minX=" + savedLayoutMinXOrUnresolved(alwaysHidden) + ")");
        dependencies_.checkParkedHiddenControlItem(std::string(kSavedLayoutRepairContext), controlItems.hidden,
                                                   request.items);
        // The relocation is awaited, so this attempt ends only after it has. The apply is refused
        // whatever it achieved, because the request still carries the frames from before.
        auto relocating = dependencies_.maintenance.relocateVellIconIfNeeded(controlItems.hidden, request.items);
        co_await std::move(relocating);
        co_return true;
    }
    // Only items from the hidden divider's left edge rightwards are judged, one exactly on the
    // edge included. Items further left cannot cause this refusal.
    std::vector<MenuBarItem> rightOfHidden;
    std::ranges::copy_if(request.items, std::back_inserter(rightOfHidden), [&](const MenuBarItem& item) {
        return item.bounds.minX() >= controlItems.hidden.bounds.minX();
    });
    if (LayoutSolver::spansMultipleDisplays(savedLayoutItemMidpoints(rightOfHidden),
                                            LayoutSolver::displayBoundsOfAllScreens(dependencies_.platform))) {
        dependencies_.log.warning("applySavedLayout: skipping (" + reason +
                                  "); menu bar items span multiple displays (relocation in progress)");
        // No repair is asked for here, unlike the divider refusals; the attempt is simply dropped.
        co_return true;
    }
    co_return false;
}

}  // namespace vell
