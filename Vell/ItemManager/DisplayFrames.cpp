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

bool isOnSomeDisplay(const Rect& dividerFrame) {
    const Point leftMiddle{dividerFrame.minX(), dividerFrame.midY()};
    const auto frames = displayFrames();
    return std::any_of(frames.begin(), frames.end(), [&](const Rect& frame) { return frame.contains(leftMiddle); });
}

}  // namespace vell
