#pragma once

#include "Platform/Concurrency/Clock.h"

#include <optional>

namespace vell {

// Kept per batch of moves: whether a move of the batch has finished, and the item manager's last move time
// stamp at that moment, so a later check can tell whether anything moved since.
struct BatchMovePreflightState {
    bool didFinishMove = false;
    std::optional<ContinuousInstant> expectedTimestamp;
};

}  // namespace vell
