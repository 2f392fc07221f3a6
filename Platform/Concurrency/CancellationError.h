#pragma once

#include <stdexcept>

namespace vell {

// Thrown by cancellation points (sleep, checkCancellation, ...) once the current task is cancelled.
class CancellationError : public std::runtime_error {
public:
    CancellationError() : std::runtime_error("task cancelled") {}
};

}  // namespace vell
