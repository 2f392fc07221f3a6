#pragma once

namespace vell {

// How an automatic mover of the cache pass ended: it moved nothing, its move ran through the move gate and
// returned, or the move gate accepted an attempt that then failed.
enum class MoveResult { noMove, moved, interrupted };

}  // namespace vell
