#pragma once

#include "Platform/Concurrency/Clock.h"

namespace vell {

// The item manager's moves as the pictures of the items see them: items that have just moved, or are being put
// back in their default places, are still settling and are not pictured. The item manager, which moves them,
// answers. Main thread only.
class ItemMoveActivity {
public:
    // Whether the last move lies at most `duration` back.
    virtual bool hasRecentMoveOperation(Duration duration) const = 0;
    // Whether a layout reset is under way.
    virtual bool isLayoutResetUnderWay() const = 0;

protected:
    ~ItemMoveActivity() = default;
};

}  // namespace vell
