#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"

namespace vell {

// The spacers' windows as the item manager tells them from the items it does not know. Main thread only.
class SpacerWindows {
public:
    // Whether the window is a spacer's status item.
    virtual bool isSpacerWindow(WindowID window) const = 0;

protected:
    ~SpacerWindows() = default;
};

}  // namespace vell
