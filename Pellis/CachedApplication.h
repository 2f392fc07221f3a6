#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Workspace/RunningApplication.h"
#include "Shared/Diagnostics/Locked.h"
#include "Shared/Lorvick/UIElement.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vell::Pellis {

// What the item service keeps about one running application while its process runs: its extras menu bar once
// found, and the back-off of the probes that found none. The probe state sits behind the record's own lock,
// which is held only to read or change it, never across a call to the application.
class CachedApplication {
public:
    struct State {
        std::optional<lorvick::UIElement> extrasMenuBar;  // kept for the record's life once found
        int consecutiveMisses = 0;
        std::optional<ContinuousInstant> retryAfter;  // no probe before this
    };

    // How long a probe waits after the miss that brought the count to `misses`: 5, 30, 120, then 300 seconds.
    static Duration waitAfterMisses(int misses);

    CachedApplication(RunningApplication runningApp, State state)
        : runningApp_(std::move(runningApp)), state_(std::move(state)) {}
    CachedApplication(const CachedApplication&) = delete;
    CachedApplication& operator=(const CachedApplication&) = delete;

    // The record of a newly seen process whose bundle identifier the probe memory counts `storedMisses` for:
    // with more than 1, it starts with that many misses (at most 4) and makes its first probe 5 seconds from
    // `now`; otherwise it starts afresh and is probed at the next scan.
    static std::shared_ptr<CachedApplication> seeded(RunningApplication runningApp, std::int64_t storedMisses,
                                                     ContinuousInstant now);

    const RunningApplication& runningApp() const { return runningApp_; }
    ProcessID pid() const { return runningApp_.processIdentifier; }

    State state() const { return state_.get(); }
    std::optional<lorvick::UIElement> extrasMenuBar() const { return state().extrasMenuBar; }
    // No bar is known and the next probe may not be made before a later instant than `now`.
    bool isBackingOff(ContinuousInstant now) const;

    // The bar a probe found: kept for good, and the misses forgotten.
    void recordBar(lorvick::UIElement bar);
    // A probe at `now` found none: one more miss, and the wait it calls for. Ignored once a bar is known, so a
    // racing probe's miss never undoes a found bar.
    void recordMiss(ContinuousInstant now);

private:
    const RunningApplication runningApp_;
    mutable Locked<State> state_;
};

}  // namespace vell::Pellis
