#pragma once

#include "Platform/Concurrency/Clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vell::sim {

enum class FaultKind {
    errorCode,      // the call fails with `errorCode`
    missingValue,   // the call answers nothing (a null result)
    wrongType,      // the call answers a value of the wrong type
    vanishWindow,   // after answering, window `target` (or the first window the answer names) goes away
    loseEvent,      // the posted event is dropped
    delayEvent,     // the posted event arrives `delay` later
    echoEvent,      // a copy of the posted event comes back through the session `delay` later, on window `target`
    stopAnswering,  // after answering, process `target` stops answering
    unplugDisplay,  // after answering, display `target` is detached
    actThenFail,    // the call acts, then fails with `errorCode`
    transparentImage,  // the image the call answers comes back with every pixel transparent
    otherScale,        // the image the call answers comes back resampled to `target` pixels per point (at most 4,
                       // and at most four times its pixels each way, or a quarter)
};

// A fault armed for the next `times` calls of one operation, named as the simulator's protocol names it; or, with
// a probability, for each call with that chance, drawn from a generator seeded with `seed` so that a run repeats.
struct Fault {
    std::string call;
    FaultKind kind = FaultKind::errorCode;
    std::int32_t errorCode = 1000;
    std::int64_t target = 0;
    Duration delay{};
    int times = 1;
    std::optional<double> probability = std::nullopt;  // 0 to 1; in place of `times`
    std::uint64_t seed = 0;
};

}  // namespace vell::sim
