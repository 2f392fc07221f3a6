#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Vell/Foundation/ViewBinding.h"

#include <optional>

namespace vell {

// What a settings slider shows and how the person's input moves it: the value of the caller's binding, kept within
// `lower`…`upper` and, with a step, on whole steps from `lower` (continuous without one); the fill's share of the
// bar, growing from the leading edge (the trailing one when reversed); the fill at full opacity while the slider
// is focused (hovered, dragged or wheel-scrolled) and 80 % otherwise, with the scale's ticks only while focused;
// and the label row's opacity, 0.65 while the pointer is over the bar and 0.45 otherwise, eased in and out over
// 0.15 s, or at once when the person reduces motion. Times are the continuous clock's, so tests move them in
// virtual time. Main thread only.
class ZelSliderModel {
public:
    struct Range {
        double lower;
        double upper;
    };

    static constexpr double kActiveLabelOpacity = 0.65;
    static constexpr double kRestingLabelOpacity = 0.45;
    static constexpr Duration kLabelFade = std::chrono::milliseconds(150);
    static constexpr double kRestingFillOpacity = 0.8;

    ZelSliderModel(ViewBinding<double> value, Range bounds, std::optional<double> step = std::nullopt,
                   bool reversed = false);

    // The value shown: the binding's, or a drag's that waits for its end.
    double value() const { return held_.value_or(value_.get()); }
    const Range& bounds() const { return bounds_; }
    const std::optional<double>& step() const { return step_; }
    bool isReversed() const { return reversed_; }

    // The nearest value the slider may hold to `proposed`.
    double constrained(double proposed) const;
    // Writes the constrained `proposed` through the binding when it differs from the value.
    void propose(double proposed);
    // The share of the bar the fill takes, 0 to 1.
    double fillFraction() const;
    // The value at `x` points from the bar's left edge on a bar `width` points wide (a tap or a drag there).
    double valueAt(double x, double width) const;
    // The value `notches` increments away (keys and wheel): a step each, or a hundredth of the range without one.
    double valueMovedBy(double notches) const;

    void setHovered(bool hovered, ContinuousClock::time_point now);
    // Ending a drag writes the value it held back.
    void setDragging(bool dragging);
    // Without tracking a drag shows its value at once but writes it only as the drag ends, for a caller that
    // rebuilds the slider at each write, which would take the drag away from the person. Tracking by default.
    void setTracking(bool tracking) { tracking_ = tracking; }
    void setScrolling(bool scrolling) { scrolling_ = scrolling; }
    void setReduceMotion(bool reduceMotion) { reduceMotion_ = reduceMotion; }

    // The pointer is over the bar.
    bool isLabelActive() const { return hovered_; }
    bool isFocused() const { return hovered_ || dragging_ || scrolling_; }
    double fillOpacity() const { return isFocused() ? 1.0 : kRestingFillOpacity; }
    bool showsScale() const { return isFocused(); }
    double labelOpacity(ContinuousClock::time_point now) const;
    // The label is still on its way to its opacity.
    bool isLabelFading(ContinuousClock::time_point now) const;

private:
    double targetLabelOpacity() const { return hovered_ ? kActiveLabelOpacity : kRestingLabelOpacity; }

    ViewBinding<double> value_;
    const Range bounds_;
    const std::optional<double> step_;
    const bool reversed_;
    bool hovered_ = false;
    bool dragging_ = false;
    bool scrolling_ = false;
    bool reduceMotion_ = false;
    bool tracking_ = true;
    std::optional<double> held_;
    double fadeFrom_ = kRestingLabelOpacity;
    std::optional<ContinuousClock::time_point> fadeStart_;
};

}  // namespace vell
