#pragma once

#include "Platform/Concurrency/Clock.h"

#include <functional>
#include <optional>

namespace vell {

// The options of one move. Time-outs left empty mean the move's own defaults. `shouldBegin` is asked first,
// before anything else, `shouldProceed` before each attempt; a false answer from either ends the move as
// superseded.
struct MoveOptions {
    std::optional<Duration> requiredInputPause;
    std::optional<Duration> inputPauseTimeout;
    std::optional<Duration> watchdogTimeout;
    int maxMoveAttempts = 1;
    bool hideCursorAcrossAttempts = false;
    std::function<bool()> shouldProceed;
    std::function<bool()> shouldBegin;
    std::function<void()> didFinishWhileHoldingGate;
    bool isUserInitiated = true;
};

}  // namespace vell
