#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/Items/ProcessGeneration.h"

#include <cstdint>
#include <optional>

namespace vell {

// How well the cache passes find the section dividers: whether the last pass missed them, the run of counted
// misses with its one rebuild per episode and its back-off, the Control Center the passes last saw (whose
// relaunch starts the run afresh), and the run of passes that found the always-hidden divider missing with its
// one recreation. Part of the cache pipeline; the passes act on what it answers. Main thread only.
class ControlItemLookupHealth {
public:
    ControlItemLookupHealth();
    ControlItemLookupHealth(const ControlItemLookupHealth&) = delete;
    ControlItemLookupHealth& operator=(const ControlItemLookupHealth&) = delete;

    // A pass found the dividers. Only an identity match closes a failure episode and records the Control Center
    // it ran under.
    void recordFound(bool isAuthoritative, const std::optional<ProcessGeneration>& controlCenter);
    // A pass missed the dividers without counting it; the last good cache stays.
    void recordUncountedMiss();
    // A pass missed the dividers, counted: the run so far, this miss included.
    std::int64_t countMiss();
    // Whether the run has reached the rebuild of the dividers' status items, which happens once an episode.
    bool isRebuildDue() const;
    void recordRebuild();
    // Whether the passes should wait before looking again: after more than 2 counted misses in a row, 6 s
    // doubled per further miss, at most 6 times, at most 60 s.
    bool isInLookupBackoff() const;

    // Whether Control Center runs as another process than `previous` (none: not yet seen, so no relaunch).
    static bool hasControlCenterRelaunched(const std::optional<ProcessGeneration>& current,
                                           const std::optional<ProcessGeneration>& previous);
    // On a relaunch the run of misses and its rebuild start afresh. A Control Center that is gone leaves the last
    // one seen, so that its return counts as a relaunch.
    void checkControlCenterRelaunch(const std::optional<ProcessGeneration>& current);

    // One pass's finding of the always-hidden divider, `isMissing` while its section is on without it: the run
    // of missing passes when this one is due to recreate the divider, which happens once a run; none otherwise.
    std::optional<std::int64_t> recordAlwaysHiddenDivider(bool isMissing);

    // Whether the last pass missed the dividers, observed where the settings say so.
    const ObservedProperty<bool>& areControlItemsMissing() const;
    std::int64_t lookupFailureStreak() const;
    bool didRebuildForCurrentFailureEpisode() const;
    const std::optional<ProcessGeneration>& lastObservedControlCenter() const;
    std::int64_t missingAlwaysHiddenDividerStreak() const;
    bool didRecoverMissingAlwaysHiddenDivider() const;

private:
    ObservedProperty<bool> areControlItemsMissing_{false};
    std::int64_t lookupFailureStreak_ = 0;
    bool didRebuildForCurrentFailureEpisode_ = false;
    std::optional<ContinuousInstant> lastLookupFailureAt_;
    std::optional<ProcessGeneration> lastObservedControlCenter_;
    std::int64_t missingAlwaysHiddenDividerStreak_ = 0;
    bool didRecoverMissingAlwaysHiddenDivider_ = false;
};

}  // namespace vell
