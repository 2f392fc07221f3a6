#pragma once

namespace vell {

// What one relocation run knows of its moves: whether any of them got past its begin check, and whether the
// one under way did. A run that began a move which then failed leaves the bar uncertain. Main thread only.
struct MoveAttemptAcceptanceRecorder {
    bool didAcceptMoveAttempt = false;
    bool didAcceptCurrentMove = false;
};

}  // namespace vell
