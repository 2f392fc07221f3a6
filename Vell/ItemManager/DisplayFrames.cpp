/*
 * Gathers the display frames from the window server and tests whether a frame's left edge falls on
 * one; the one-argument form reads the frames anew on each call.
 */
#include "Vell/ItemManager/DisplayFrames.h"

#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/Bridging.h"

#include <algorithm>

namespace vell {

std::vector<Rect> displayFrames() {
    WindowServer& windowServer = Bridging::bound().windowServer();
    std::vector<Rect> frames;
    for (const Screen& screen : PlatformBinding::platform().screens().screens()) {
        frames.push_back(windowServer.displayBounds(screen.displayID));
    }
    return frames;
}

bool isOnSomeDisplay(const Rect& frame, std::span<const Rect> displays) {
    // A frame from x 100 to 150 and y 0 to 24 is tested at (100, 12).
    const Point leftMiddle{frame.minX(), frame.midY()};
    return std::ranges::any_of(displays, [&](const Rect& display) { return display.contains(leftMiddle); });
}

bool isOnSomeDisplay(const Rect& dividerFrame) { return isOnSomeDisplay(dividerFrame, displayFrames()); }

}  // namespace vell
