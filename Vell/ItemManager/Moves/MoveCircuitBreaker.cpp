/*
 * Counts move signals over a sliding 60 s window and holds automatic moves back when too many pile
 * up. record() prunes, appends and tests the thresholds, then calls trip(), which sets the end of
 * the cool-down. allowsAutomaticMoves() reads that end together with a second, separate guard: the
 * streak fed by recordBulkApplyOutcome(). No timer is involved, since the breaker counts as closed
 * once its clock reaches openUntil_. The members are unlocked, so requireMainActor() guards the
 * entry points defined here.
 */
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/Diagnostics/DurationDescription.h"

#include <algorithm>

namespace vell {

namespace {

constexpr Duration kEventWindow = std::chrono::seconds(60);
constexpr std::int64_t kMovesOfOneItemToTrip = 5;
constexpr std::int64_t kFailedMovesToTrip = 9;
constexpr Duration kFirstCooldown = std::chrono::seconds(60);
constexpr Duration kLongestCooldown = std::chrono::seconds(600);
// Trips further apart than this start again from the first cool-down.
constexpr Duration kCooldownResetGap = std::chrono::seconds(300);
constexpr Duration kUnfinishedStreakPause = std::chrono::seconds(60);

}  // namespace

MoveCircuitBreaker::MoveCircuitBreaker(DiagLog log, Now now) : log_(std::move(log)), now_(std::move(now)) {
    requireMainActor();
}

bool MoveCircuitBreaker::isOpen() const { return openUntil_ && now_() < *openUntil_; }

// An event exactly 60 s old still counts. Only record() prunes, so between signals the window=
// figure may include older events.
void MoveCircuitBreaker::prune(ContinuousInstant now) {
    std::erase_if(events_, [&](const Event& event) { return now - event.at > kEventWindow; });
}

bool MoveCircuitBreaker::record(const Signal& signal) {
    requireMainActor();
    const ContinuousInstant now = now_();
    prune(now);
    // Added before the open test, so signals that arrive during a cool-down can count towards the
    // next trip.
    events_.push_back({now, signal});
    if (openUntil_ && now < *openUntil_) return true;
    std::vector<std::string> reasons;
    if (signal.moveIdentifier) {
        // The signal just added is part of the count, so the fifth move of one item within the
        // window trips the breaker, not the sixth.
        const auto moves = std::count_if(events_.begin(), events_.end(),
                                         [&](const Event& event) { return event.signal == signal; });
        if (moves >= kMovesOfOneItemToTrip) reasons.push_back(std::to_string(moves) + " moves of " + *signal.moveIdentifier);
    }
    const auto failures = std::count_if(events_.begin(), events_.end(),
                                        [](const Event& event) { return !event.signal.moveIdentifier; });
    if (failures >= kFailedMovesToTrip) reasons.push_back(std::to_string(failures) + " failed moves");
    if (reasons.empty()) return false;
    std::string joined;
    for (const std::string& reason : reasons) joined += (joined.empty() ? "" : ", ") + reason;
    trip(joined, now);
    return true;
}

// The gap is measured from trip to trip. A trip at 0 s pauses for 60 s and one at 100 s for 120 s;
// one at 500 s comes 400 s after the last and starts at 60 s again.
void MoveCircuitBreaker::trip(const std::string& reasons, ContinuousInstant now) {
    if (lastTripAt_ && now - *lastTripAt_ > kCooldownResetGap) cooldown_ = kFirstCooldown;
    lastTripAt_ = now;
    ++trips_;
    openUntil_ = now + cooldown_;
    // Logged before the doubling below, so the text shows the cool-down now in force and not the
    // next one.
    log_.error("Move circuit breaker tripped: " + reasons + " within " + durationDescription(kEventWindow) +
               "; pausing automatic moves for " + durationDescription(cooldown_) + " (" + stateDescription() + ")");
    cooldown_ = std::min(cooldown_ * 2, kLongestCooldown);
}

bool MoveCircuitBreaker::allowsAutomaticMoves() const {
    requireMainActor();
    if (isOpen()) return false;
    if (unfinishedBulkApplyStreak_ >= 6) return false;
    if (unfinishedBulkApplyStreak_ >= 2 && lastUnfinishedBulkApplyAt_ &&
        now_() - *lastUnfinishedBulkApplyAt_ < kUnfinishedStreakPause) {
        return false;
    }
    return true;
}

void MoveCircuitBreaker::clearByUserMove() {
    requireMainActor();
    // Read before the reset, after which isOpen() would be false. The bulk-apply streak is left
    // alone and can still hold automatic moves back.
    const bool wasOpen = isOpen();
    events_.clear();
    openUntil_.reset();
    if (wasOpen) log_.info("Move circuit breaker cleared by a user move (" + stateDescription() + ")");
}

void MoveCircuitBreaker::recordBulkApplyOutcome(std::int64_t unfinished) {
    requireMainActor();
    if (unfinished < 1) {
        unfinishedBulkApplyStreak_ = 0;
        lastUnfinishedBulkApplyAt_.reset();
        return;
    }
    ++unfinishedBulkApplyStreak_;
    lastUnfinishedBulkApplyAt_ = now_();
}

std::string MoveCircuitBreaker::stateDescription() const {
    requireMainActor();
    const bool open = isOpen();
    const Duration openFor = open ? *openUntil_ - now_() : Duration::zero();
    return "trips=" + std::to_string(trips_) + " open=" + (open ? "true" : "false") +
           " openFor=" + durationDescription(openFor) + " window=" + std::to_string(events_.size()) +
           " cooldown=" + durationDescription(cooldown_) +
           " unfinishedBulkApplies=" + std::to_string(unfinishedBulkApplyStreak_);
}

}  // namespace vell
