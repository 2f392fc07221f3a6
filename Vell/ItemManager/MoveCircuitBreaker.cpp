/*
 * Turns the outcomes of bulk applies into a yes or no for automatic moves. recordBulkApplyOutcome
 * keeps the streak and the time of its last failure, and allowsAutomaticMoves weighs both against
 * the clock whenever it is asked, so a pause runs out without a timer.
 */
#include "Vell/ItemManager/MoveCircuitBreaker.h"

#include "Shared/Diagnostics/DoubleDescription.h"

#include <algorithm>

namespace vell {

namespace {

constexpr Duration kEventWindow = std::chrono::seconds(60);
constexpr Duration kUnfinishedStreakPause = std::chrono::seconds(60);

std::string durationDescription(Duration duration) {
    return doubleDescription(std::chrono::duration<double>(duration).count()) + " seconds";
}

}  // namespace

bool MoveCircuitBreaker::isOpen() const { return openUntil_ && *openUntil_ > now_(); }

bool MoveCircuitBreaker::allowsAutomaticMoves() const {
    if (isOpen()) return false;
    // Waiting does not lift this one; it takes a bulk apply that leaves nothing undone.
    if (unfinishedBulkApplyStreak_ > 5) return false;
    // A single unfinished apply is tolerated. With a streak of 3 last extended at 100 s, moves are
    // refused at 159 s and allowed again at 160 s.
    if (unfinishedBulkApplyStreak_ >= 2 && lastUnfinishedBulkApplyAt_ &&
        now_() - *lastUnfinishedBulkApplyAt_ < kUnfinishedStreakPause) {
        return false;
    }
    return true;
}

void MoveCircuitBreaker::recordBulkApplyOutcome(std::int64_t unfinished) {
    if (unfinished < 1) {
        unfinishedBulkApplyStreak_ = 0;
        lastUnfinishedBulkApplyAt_.reset();
        return;
    }
    ++unfinishedBulkApplyStreak_;
    lastUnfinishedBulkApplyAt_ = now_();
}

std::string MoveCircuitBreaker::stateDescription() const {
    const ContinuousInstant now = now_();
    const Duration openFor = isOpen() ? *openUntil_ - now : Duration::zero();
    const auto inWindow = std::count_if(events_.begin(), events_.end(),
                                        [&](ContinuousInstant event) { return now - event < kEventWindow; });
    return "trips=" + std::to_string(tripCount_) + " open=" + (isOpen() ? "true" : "false") +
           " openFor=" + durationDescription(openFor) + " window=" + std::to_string(inWindow) +
           " cooldown=" + durationDescription(cooldown_) +
           " unfinishedBulkApplies=" + std::to_string(unfinishedBulkApplyStreak_);
}

}  // namespace vell
