/*
 * Keeps the probe state of one application and decides when it may be probed again. Misses
 * lengthen the wait until a bar is recorded, which ends the back-off for good.
 */
#include "Pellis/CachedApplication.h"

#include "Pellis/ExtrasMenuBarProbeStore.h"

#include <algorithm>

namespace vell::Pellis {

namespace {

using namespace std::chrono_literals;

constexpr auto kSeededWait = 5s;

}  // namespace

Duration CachedApplication::waitAfterMisses(int misses) {
    if (misses <= 1) return 5s;
    if (misses == 2) return 30s;
    if (misses == 3) return 120s;
    return 300s;
}

std::shared_ptr<CachedApplication> CachedApplication::seeded(RunningApplication runningApp, std::int64_t storedMisses,
                                                             ContinuousInstant now) {
    State state;
    if (storedMisses > 1) {
        // Capped before narrowing, so a huge stored count cannot overflow: 9 becomes 4, and the
        // next miss makes 5 and waits 300 seconds. The first probe still comes after 5.
        state.consecutiveMisses = static_cast<int>(std::min<std::int64_t>(storedMisses, kMostStoredMisses));
        state.retryAfter = now + kSeededWait;
    }
    return std::make_shared<CachedApplication>(std::move(runningApp), std::move(state));
}

bool CachedApplication::isBackingOff(ContinuousInstant now) const {
    return state_.withLock([now](const State& state) {
        // The comparison is strict, so a probe is allowed at exactly `retryAfter`.
        return !state.extrasMenuBar && state.retryAfter && *state.retryAfter > now;
    });
}

void CachedApplication::recordBar(lorvick::UIElement bar) {
    state_.withLock([&](State& state) {
        state.extrasMenuBar = std::move(bar);
        state.consecutiveMisses = 0;
        state.retryAfter.reset();
    });
}

void CachedApplication::recordMiss(ContinuousInstant now) {
    state_.withLock([now](State& state) {
        // Checked under the same lock as the increment, so a bar recorded meanwhile is seen.
        if (state.extrasMenuBar) return;
        ++state.consecutiveMisses;
        state.retryAfter = now + waitAfterMisses(state.consecutiveMisses);
    });
}

}  // namespace vell::Pellis
