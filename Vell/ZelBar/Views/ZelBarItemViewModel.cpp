/*
 * Computes an item's highlight and how opaque it is at a given instant, without a timer of its
 * own. A hover change stores the opacity reached so far, the new state and the start time, and
 * later queries interpolate from these. The caller supplies the times and has to repaint while a
 * fade is running.
 */
#include "Vell/ZelBar/Views/ZelBarItemViewModel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/UI/Kit/EaseInOut.h"

#include <algorithm>

namespace vell {

ZelBarItemViewModel::ZelBarItemViewModel(ZelBarItemPicture picture, std::string displayName, BarContext bar,
                                         Actions actions)
    : picture_(std::move(picture)), displayName_(std::move(displayName)), bar_(bar), actions_(std::move(actions)) {
    requireMainActor();
}

ZelBarItemViewModel::Highlight ZelBarItemViewModel::highlight() const {
    requireMainActor();
    const Size frame = frameSize();
    const bool knownHeight = bar_.maxHeight && *bar_.maxHeight > 0;
    // With a bar 24 points high the radius is 12 when rounded and 6 otherwise.
    const double radius = !knownHeight           ? kUnknownHeightCornerRadius
                          : bar_.hasRoundedShape ? 0.5 * *bar_.maxHeight
                                                 : 0.25 * *bar_.maxHeight;
    // The height stops at zero for frames lower than the two insets: 5 points would otherwise give
    // -1.
    return {makeRect(0, kHighlightInset, frame.width, std::max(0.0, frame.height - 2 * kHighlightInset)), radius,
            bar_.hasRoundedShape ? VellBarBorderShape::CornerStyle::circular
                                 : VellBarBorderShape::CornerStyle::continuous,
            bar_.isLightBackground};
}

void ZelBarItemViewModel::setHovered(bool hovered, ContinuousInstant now) {
    requireMainActor();
    // A repeated report of the same state must not restart the fade.
    if (hovered == hovered_) return;
    // Read before hovered_ changes, since the opacity depends on the old target. A pointer leaving
    // halfway through a fade in then fades out from the opacity reached, without a jump.
    fadeFrom_ = highlightOpacity(now);
    hovered_ = hovered;
    fadeStart_ = now;
}

double ZelBarItemViewModel::highlightOpacity(ContinuousInstant now) const {
    requireMainActor();
    if (!isHighlightFading(now)) return targetOpacity();
    // 75 ms into the 150 ms fade the progress is 0.5. The clamp also covers an instant before the
    // start, which would give a negative value.
    const double progress = toSeconds(now - *fadeStart_) / toSeconds(kHoverFade);
    return fadeFrom_ + (targetOpacity() - fadeFrom_) * easedInOut(std::clamp(progress, 0.0, 1.0));
}

bool ZelBarItemViewModel::isHighlightFading(ContinuousInstant now) const {
    // False before the first hover change, and again from exactly 150 ms on.
    return fadeStart_ && now - *fadeStart_ < kHoverFade;
}

bool ZelBarItemViewModel::performAccessibilityAction(std::string_view name) const {
    requireMainActor();
    const std::function<void()>* action = name == kAccessibilityActions[0]   ? &actions_.leftClick
                                          : name == kAccessibilityActions[1] ? &actions_.rightClick
                                                                             : nullptr;
    // Calling an empty std::function throws, so an action that was not set is reported as not run.
    if (!action || !*action) return false;
    (*action)();
    return true;
}

}  // namespace vell
