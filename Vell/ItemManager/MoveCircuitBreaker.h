#pragma once

#include "Platform/Concurrency/Clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace vell {

// Refuses automatic moves for a while after too many moves or failures, and after a streak of bulk layout
// changes that ended with moves left undone. Main thread only.
class MoveCircuitBreaker {
public:
    using Now = std::function<ContinuousInstant()>;

    explicit MoveCircuitBreaker(Now now = &ContinuousClock::now) : now_(std::move(now)) {}

    // False while open, after more than 5 unfinished bulk applies in a row, or after 2 to 5 of them while the
    // last lies less than 60 s back.
    bool allowsAutomaticMoves() const;
    // A bulk apply that left `unfinished` planned moves undone; 0 or less ends the streak.
    void recordBulkApplyOutcome(std::int64_t unfinished);
    // "trips=… open=… openFor=… window=… cooldown=… unfinishedBulkApplies=…", for log lines.
    std::string stateDescription() const;

    std::int64_t unfinishedBulkApplyStreak() const { return unfinishedBulkApplyStreak_; }
    const std::optional<ContinuousInstant>& lastUnfinishedBulkApplyAt() const { return lastUnfinishedBulkApplyAt_; }
    Duration cooldown() const { return cooldown_; }

private:
    bool isOpen() const;

    const Now now_;
    std::deque<ContinuousInstant> events_;
    std::optional<ContinuousInstant> openUntil_;
    Duration cooldown_ = std::chrono::seconds(60);
    std::int64_t tripCount_ = 0;
    std::int64_t unfinishedBulkApplyStreak_ = 0;
    std::optional<ContinuousInstant> lastUnfinishedBulkApplyAt_;
};

}  // namespace vell
