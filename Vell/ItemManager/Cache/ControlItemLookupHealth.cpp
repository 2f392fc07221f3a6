/*
 * Counts hits and misses so that the passes can ask when to look again, when to rebuild and when
 * to recreate a divider; nothing here does that work itself. A counted miss raises the streak and
 * stamps the time, and the rebuild and back-off answers are derived from those two. An
 * authoritative find or a Control Center relaunch clears streak, stamp and rebuild latch together.
 * The rebuild latch is set only through recordRebuild, so isRebuildDue goes on answering true
 * until that is called. The always-hidden divider has its own streak and latch, which the other
 * calls leave alone.
 */
#include "Vell/ItemManager/Cache/ControlItemLookupHealth.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vell {

namespace {

constexpr std::int64_t kRebuildFailureStreak = 3;
constexpr std::int64_t kAlwaysHiddenRecreationStreak = 3;

// A streak of 3 gives 6 s, 4 gives 12 s, 5 gives 24 s, 6 gives 48 s, and 7 would give 96 s but is
// held to 60 s. Expects at least 3, which isInLookupBackoff ensures; a lower streak would make the
// exponent negative.
Duration lookupBackoff(std::int64_t failureStreak) {
    const auto doublings = std::min<std::int64_t>(failureStreak - 3, 6);
    const auto backoff = std::chrono::duration<double>(6.0 * std::pow(2.0, static_cast<double>(doublings)));
    return std::chrono::duration_cast<Duration>(std::min(backoff, std::chrono::duration<double>(60.0)));
}

}  // namespace

ControlItemLookupHealth::ControlItemLookupHealth() { requireMainActor(); }

void ControlItemLookupHealth::recordFound(bool isAuthoritative,
                                          const std::optional<ProcessGeneration>& controlCenter) {
    requireMainActor();
    // Any other find clears just the missing flag, so a run of misses goes on counting across it.
    if (isAuthoritative) {
        lookupFailureStreak_ = 0;
        didRebuildForCurrentFailureEpisode_ = false;
        lastLookupFailureAt_.reset();
        if (controlCenter) lastObservedControlCenter_ = controlCenter;
    }
    areControlItemsMissing_.set(false);
}

void ControlItemLookupHealth::recordUncountedMiss() {
    requireMainActor();
    areControlItemsMissing_.set(true);
}

std::int64_t ControlItemLookupHealth::countMiss() {
    requireMainActor();
    ++lookupFailureStreak_;
    lastLookupFailureAt_ = ContinuousClock::now();
    areControlItemsMissing_.set(true);
    return lookupFailureStreak_;
}

bool ControlItemLookupHealth::isRebuildDue() const {
    requireMainActor();
    // At least, not exactly, the threshold: a rebuild not made at the third miss is still due at
    // the fourth.
    return !didRebuildForCurrentFailureEpisode_ && lookupFailureStreak_ >= kRebuildFailureStreak;
}

void ControlItemLookupHealth::recordRebuild() {
    requireMainActor();
    didRebuildForCurrentFailureEpisode_ = true;
}

bool ControlItemLookupHealth::isInLookupBackoff() const {
    requireMainActor();
    if (lookupFailureStreak_ <= 2 || !lastLookupFailureAt_) return false;
    return ContinuousClock::now() - *lastLookupFailureAt_ < lookupBackoff(lookupFailureStreak_);
}

bool ControlItemLookupHealth::hasControlCenterRelaunched(const std::optional<ProcessGeneration>& current,
                                                         const std::optional<ProcessGeneration>& previous) {
    // No current process differs from a known previous one, so a Control Center that has gone
    // counts too.
    return previous && current != previous;
}

void ControlItemLookupHealth::checkControlCenterRelaunch(const std::optional<ProcessGeneration>& current) {
    requireMainActor();
    // While Control Center is gone this holds at each call and clears the run again; once the new
    // process is stored, later calls compare equal and misses can add up.
    if (hasControlCenterRelaunched(current, lastObservedControlCenter_)) {
        lookupFailureStreak_ = 0;
        didRebuildForCurrentFailureEpisode_ = false;
        lastLookupFailureAt_.reset();
    }
    if (current) lastObservedControlCenter_ = current;
}

std::optional<std::int64_t> ControlItemLookupHealth::recordAlwaysHiddenDivider(bool isMissing) {
    requireMainActor();
    if (!isMissing) {
        missingAlwaysHiddenDividerStreak_ = 0;
        didRecoverMissingAlwaysHiddenDivider_ = false;
        return std::nullopt;
    }
    ++missingAlwaysHiddenDividerStreak_;
    // Misses 1 and 2 answer none, the third sets the latch and answers 3, and later ones answer
    // none until a pass without the miss resets both.
    if (didRecoverMissingAlwaysHiddenDivider_ || missingAlwaysHiddenDividerStreak_ < kAlwaysHiddenRecreationStreak) {
        return std::nullopt;
    }
    didRecoverMissingAlwaysHiddenDivider_ = true;
    return missingAlwaysHiddenDividerStreak_;
}

const ObservedProperty<bool>& ControlItemLookupHealth::areControlItemsMissing() const {
    requireMainActor();
    return areControlItemsMissing_;
}

std::int64_t ControlItemLookupHealth::lookupFailureStreak() const {
    requireMainActor();
    return lookupFailureStreak_;
}

bool ControlItemLookupHealth::didRebuildForCurrentFailureEpisode() const {
    requireMainActor();
    return didRebuildForCurrentFailureEpisode_;
}

const std::optional<ProcessGeneration>& ControlItemLookupHealth::lastObservedControlCenter() const {
    requireMainActor();
    return lastObservedControlCenter_;
}

std::int64_t ControlItemLookupHealth::missingAlwaysHiddenDividerStreak() const {
    requireMainActor();
    return missingAlwaysHiddenDividerStreak_;
}

bool ControlItemLookupHealth::didRecoverMissingAlwaysHiddenDivider() const {
    requireMainActor();
    return didRecoverMissingAlwaysHiddenDivider_;
}

}  // namespace vell
