/*
 * Turns pointer, key and wheel input into slider values and works out what the bar draws. valueAt
 * and valueMovedBy only compute a candidate; propose constrains it and either writes the binding
 * or, in an untracked drag, parks it in held_. value() prefers held_, so the fill follows the drag
 * until setDragging(false) writes the value out.
 */
#include "Vell/UI/Kit/ZelSliderModel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/UI/Kit/EaseInOut.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

constexpr double kContinuousNotches = 100;

}  // namespace

ZelSliderModel::ZelSliderModel(ViewBinding<double> value, Range bounds, std::optional<double> step, bool reversed)
    : value_(std::move(value)), bounds_(bounds), step_(step && *step > 0 ? step : std::nullopt), reversed_(reversed) {
    requireMainActor();
}

// A whole number of steps from the lower bound, never one past the upper.
double ZelSliderModel::constrained(double proposed) const {
    requireMainActor();
    if (std::isnan(proposed)) return bounds_.lower;
    // The inner max keeps clamp's bounds in order, so an upper bound below the lower one collapses
    // the range to lower.
    const double within = std::clamp(proposed, bounds_.lower, std::max(bounds_.lower, bounds_.upper));
    if (!step_) return within;
    // The small addition saves the last step from rounding: 0.3 / 0.1 comes out just under 3 and
    // must still count as 3. With 0 to 10 by 4, lastStep is 2, so a proposed 10 rounds to 3 steps,
    // is cut to 2 and gives 8.
    const double lastStep = std::floor((bounds_.upper - bounds_.lower) / *step_ + 1e-9);
    const double steps = std::clamp(std::round((within - bounds_.lower) / *step_), 0.0, std::max(0.0, lastStep));
    return bounds_.lower + steps * *step_;
}

void ZelSliderModel::propose(double proposed) {
    requireMainActor();
    const double next = constrained(proposed);
    if (!tracking_ && dragging_) {
        held_ = next;
        return;
    }
    if (next != value()) value_.set(next);
}

void ZelSliderModel::setDragging(bool dragging) {
    requireMainActor();
    dragging_ = dragging;
    if (dragging || !held_) return;
    const double landed = *held_;
    // Cleared before the write, so that value() reads the binding again while it is being set.
    held_.reset();
    if (landed != value_.get()) value_.set(landed);
}

double ZelSliderModel::fillFraction() const {
    requireMainActor();
    const double span = bounds_.upper - bounds_.lower;
    if (!(span > 0)) return 0;
    return std::clamp((value() - bounds_.lower) / span, 0.0, 1.0);
}

double ZelSliderModel::valueAt(double x, double width) const {
    requireMainActor();
    if (!(width > 0)) return constrained(value());
    const double share = std::clamp(x / width, 0.0, 1.0);
    // A quarter of the way along, x = 30 of 120, is a share of 0.25, or 0.75 when reversed.
    const double along = reversed_ ? 1 - share : share;
    return constrained(bounds_.lower + along * (bounds_.upper - bounds_.lower));
}

double ZelSliderModel::valueMovedBy(double notches) const {
    requireMainActor();
    const double increment = step_.value_or((bounds_.upper - bounds_.lower) / kContinuousNotches);
    return constrained(value() + notches * increment);
}

void ZelSliderModel::setHovered(bool hovered, ContinuousClock::time_point now) {
    requireMainActor();
    if (hovered == hovered_) return;
    // Read before hovered_ changes, because that switches the target: a pointer that leaves in
    // mid-fade starts back from the opacity reached, without a jump.
    fadeFrom_ = labelOpacity(now);
    hovered_ = hovered;
    fadeStart_ = now;
}

double ZelSliderModel::labelOpacity(ContinuousClock::time_point now) const {
    requireMainActor();
    if (reduceMotion_ || !fadeStart_ || !isLabelFading(now)) return targetLabelOpacity();
    const double progress = toSeconds(now - *fadeStart_) / toSeconds(kLabelFade);
    return fadeFrom_ + (targetLabelOpacity() - fadeFrom_) * easedInOut(std::clamp(progress, 0.0, 1.0));
}

bool ZelSliderModel::isLabelFading(ContinuousClock::time_point now) const {
    return !reduceMotion_ && fadeStart_ && now - *fadeStart_ < kLabelFade;
}

}  // namespace vell
