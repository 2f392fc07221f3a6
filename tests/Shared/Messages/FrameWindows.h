#pragma once

#include "Shared/Messages/CorvinFrame.h"

#include <vector>

namespace vell::test {

// The windows the frames show, in their order.
inline std::vector<WindowID> windowsOf(const std::vector<Corvin::Frame>& frames) {
    std::vector<WindowID> windows;
    for (const auto& frame : frames) windows.push_back(frame.windowID);
    return windows;
}

}  // namespace vell::test
