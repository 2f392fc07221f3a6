#pragma once

#include "Platform/WindowServer/WindowLevel.h"

namespace vell {

// What the window server keeps of one of the application's own windows beside its title and frame: the level it
// stacks at, whether the mouse passes through it to what lies behind, and whether a click in it leaves the active
// application active, as one in a non-activating panel does.
struct OwnWindowTraits {
    WindowLevel level = windowLevels::normal;
    bool ignoresMouseEvents = false;
    bool preventsActivation = false;

    bool operator==(const OwnWindowTraits&) const = default;
};

}  // namespace vell
