#pragma once

namespace vell {

// What a move for a trigger came to.
enum class TriggerMoveResult { moved, alreadyInSection, unavailable, deferred, failed };

}  // namespace vell
