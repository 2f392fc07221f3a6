#pragma once

#include <optional>

namespace vell {

// Whether the menu bar accepted a control item without drawing it, judged from readings of its window.
namespace ControlItemOcclusion {

// Settles the verdict only on two agreeing readings that may count, taken once the screens have been quiet
// for a while; an uncountable reading (the item is out of the bar) clears it at once.
class Evaluator {
public:
    // Readings this soon after a screen change are discarded, since the bar is still being laid out.
    static constexpr double kQuietSeconds = 1.5;
    static constexpr int kAgreeingReadings = 2;

    // The new verdict when it changes.
    std::optional<bool> evaluate(bool isOccluded, bool isEligible, double secondsSinceDisplayChange);
    // Forgets the reading waiting for confirmation; the verdict stays.
    void discardCandidate();

    bool isOccluded() const { return isOccluded_; }

private:
    bool isOccluded_ = false;
    std::optional<bool> candidate_;
    int agreementCount_ = 0;
};

}  // namespace ControlItemOcclusion

}  // namespace vell
