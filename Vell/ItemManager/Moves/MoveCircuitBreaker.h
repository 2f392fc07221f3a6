#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// Pauses automatic moves after too many of them in a minute: 5 of one item or 9 failures open it for a cool-down
// that doubles on repeated trips. Also keeps automatic layout work from starting while bulk layout applies keep
// ending with moves left undone. A successful move the person asked for closes it. Main thread only.
class MoveCircuitBreaker {
public:
    using Now = std::function<ContinuousInstant()>;

    // What the move transaction reports: an automatic move of one item began, or an automatic move failed.
    struct Signal {
        // The item's tag identifier; none for a failed move.
        std::optional<std::string> moveIdentifier;

        static Signal move(std::string identifier) { return {std::move(identifier)}; }
        static Signal failedMove() { return {}; }
        bool operator==(const Signal&) const = default;
    };
    struct Event {
        ContinuousInstant at;
        Signal signal;
    };

    explicit MoveCircuitBreaker(DiagLog log, Now now = &ContinuousClock::now);

    // Records the signal and trips the breaker when a threshold is reached; whether the breaker is open after
    // the call. While open, signals are kept but nothing is tested.
    bool record(const Signal& signal);
    // False while open, after more than 5 unfinished bulk applies in a row, or after 2 to 5 of them while the
    // last lies less than 60 s back.
    bool allowsAutomaticMoves() const;
    // Closes the breaker after a successful move the person asked for; the cool-down keeps its doubling.
    void clearByUserMove();
    // A bulk apply that left `unfinished` planned moves undone; 0 or less ends the streak.
    void recordBulkApplyOutcome(std::int64_t unfinished);
    // "trips=… open=… openFor=… window=… cooldown=… unfinishedBulkApplies=…", for log lines.
    std::string stateDescription() const;

    const std::vector<Event>& events() const { return events_; }
    const std::optional<ContinuousInstant>& openUntil() const { return openUntil_; }
    // The breaker's own clock.
    ContinuousInstant now() const { return now_(); }
    Duration cooldown() const { return cooldown_; }
    std::int64_t trips() const { return trips_; }
    std::int64_t unfinishedBulkApplyStreak() const { return unfinishedBulkApplyStreak_; }
    const std::optional<ContinuousInstant>& lastUnfinishedBulkApplyAt() const { return lastUnfinishedBulkApplyAt_; }

private:
    bool isOpen() const;
    void prune(ContinuousInstant now);
    void trip(const std::string& reasons, ContinuousInstant now);

    const DiagLog log_;
    const Now now_;
    std::vector<Event> events_;
    std::optional<ContinuousInstant> openUntil_;
    std::optional<ContinuousInstant> lastTripAt_;
    Duration cooldown_ = std::chrono::seconds(60);
    std::int64_t trips_ = 0;
    std::int64_t unfinishedBulkApplyStreak_ = 0;
    std::optional<ContinuousInstant> lastUnfinishedBulkApplyAt_;
};

}  // namespace vell
