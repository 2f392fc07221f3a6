/*
 * Tests the required width against the room up to the right limit, first with the application
 * menus in place, then, if they may be hidden, without them.
 */
#include "Vell/MenuBar/InlineSpace.h"

#include <algorithm>

namespace vell {

namespace {

bool fitsRightOf(double leftBoundary, const InlineSpaceInputs& inputs) {
    // Room never goes below 0: a limit of 1000 and a boundary of 1100 give 0, not -100, so a width
    // of 0 still fits.
    return std::max(inputs.rightLimit - leftBoundary, 0.0) >= inputs.requiredWidth;
}

}  // namespace

InlineSpaceResult inlineSpaceResult(const InlineSpaceInputs& inputs) {
    const std::optional<double> rightOfNotch =
        inputs.notchArea ? std::optional(inputs.notchArea->maxX() + kNotchMargin) : std::nullopt;
    const double menusEnd = inputs.applicationMenuFrame ? inputs.applicationMenuFrame->maxX() : inputs.screenMinX;
    // A notch decides the boundary alone; otherwise the larger value keeps it from falling left of
    // the screen.
    const double boundaryWithMenus = rightOfNotch.value_or(std::max(inputs.screenMinX, menusEnd));
    if (fitsRightOf(boundaryWithMenus, inputs)) return InlineSpaceResult::fits;
    if (!inputs.mayHideApplicationMenus) return InlineSpaceResult::noRoom;
    const double boundaryWithoutMenus = rightOfNotch.value_or(inputs.screenMinX);
    return fitsRightOf(boundaryWithoutMenus, inputs) ? InlineSpaceResult::fitsWithApplicationMenusHidden
                                                     : InlineSpaceResult::noRoom;
}

}  // namespace vell
