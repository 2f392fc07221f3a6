#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Vell/Foundation/ObservedProperty.h"

#include <optional>

namespace vell {

// When the moves last ended, as the cache passes, the layout's applies and the image cache read it: the last
// move's events of any kind, and the last move the person made by hand (a drag in the bar or a drop in the layout
// editor); none before the first. The move engine stamps both. Main thread only.
class MoveTimestamps {
public:
    virtual const ObservedProperty<std::optional<ContinuousInstant>>& lastMoveOperationTimestamp() const = 0;
    virtual const ObservedProperty<std::optional<ContinuousInstant>>& lastUserMoveOperationTimestamp() const = 0;

protected:
    ~MoveTimestamps() = default;
};

}  // namespace vell
