#pragma once

#include "Platform/Concurrency/Clock.h"

#include <cstdint>

namespace vell {

// How the bulk-apply idle gate waits for a lull in the user's input: for `threshold` of quiet, at most `cap`.
// A threshold of 0 ms or less turns the gate off.
struct BulkApplyIdleGateSettings {
    BulkApplyIdleGateSettings(std::int64_t thresholdMilliseconds, std::int64_t capMilliseconds)
        : threshold(thresholdMilliseconds > 0 ? std::chrono::milliseconds(thresholdMilliseconds) : Duration::zero()),
          cap(thresholdMilliseconds > 0 && capMilliseconds > 0 ? std::chrono::milliseconds(capMilliseconds)
                                                               : Duration::zero()),
          isDisabled(thresholdMilliseconds <= 0) {}

    Duration threshold;
    Duration cap;
    bool isDisabled;
};

}  // namespace vell
