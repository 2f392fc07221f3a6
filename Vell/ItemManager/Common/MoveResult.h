#pragma once

#include <optional>

namespace vell {

// How an automatic mover of the cache pass ended: it moved nothing, its move ran through the move gate and
// returned, or the move gate accepted an attempt that then failed.
enum class MoveResult { noMove, moved, interrupted };

// The result of a mover that answers false when no move began, true when its move completed, and none when a
// begun move failed or was superseded.
constexpr MoveResult moveResult(std::optional<bool> outcome) {
    if (!outcome) return MoveResult::interrupted;
    return *outcome ? MoveResult::moved : MoveResult::noMove;
}

}  // namespace vell
