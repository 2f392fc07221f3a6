/*
 * Debounces occlusion readings, so that a changed verdict is reported once, when a second equal
 * reading in a row confirms it.
 */
#include "Vell/ItemManager/ControlItems/ControlItemOcclusion.h"

namespace vell::ControlItemOcclusion {

std::optional<bool> Evaluator::evaluate(bool isOccluded, bool isEligible, double secondsSinceDisplayChange) {
    if (!isEligible) {
        discardCandidate();
        if (!isOccluded_) return std::nullopt;
        isOccluded_ = false;
        return false;
    }
    // Negated so that a NaN is discarded too.
    if (!(secondsSinceDisplayChange >= kQuietSeconds)) {
        discardCandidate();
        return std::nullopt;
    }
    // An empty candidate differs from both values, so the first reading after a discard starts the
    // count at 1.
    if (candidate_ != isOccluded) {
        candidate_ = isOccluded;
        agreementCount_ = 1;
        return std::nullopt;
    }
    ++agreementCount_;
    if (agreementCount_ < kAgreeingReadings || isOccluded == isOccluded_) return std::nullopt;
    isOccluded_ = isOccluded;
    return isOccluded;
}

void Evaluator::discardCandidate() {
    candidate_.reset();
    agreementCount_ = 0;
}

}  // namespace vell::ControlItemOcclusion
