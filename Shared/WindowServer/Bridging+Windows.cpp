/*
 * Wraps window queries so that a failed call comes back as none or an empty list. Listing takes
 * two calls, a count that sizes the buffer and then the fill; windows can come and go in between,
 * so the second call's own count goes to keepReportedEntries.
 */
#include "Shared/WindowServer/Bridging.h"

#include "Shared/WindowServer/WindowListBuffer.h"

#include <algorithm>

namespace vell {

std::optional<Rect> Bridging::cgsGetScreenRectForWindow(WindowID window) const {
    Rect frame;
    const CGError error = windowServer_.getScreenRectForWindow(window, frame);
    if (!succeeded(error, "cgsGetScreenRectForWindow")) return std::nullopt;
    return frame;
}

std::optional<WindowLevel> Bridging::cgsGetWindowLevel(WindowID window) const {
    WindowLevel level = 0;
    // None keeps a failure apart from level 0, which is the level of normal windows.
    if (!succeeded(windowServer_.getWindowLevel(window, level), "cgsGetWindowLevel")) return std::nullopt;
    return level;
}

std::optional<std::int32_t> Bridging::cgsGetOnScreenWindowCount() const {
    std::int32_t count = 0;
    if (!succeeded(windowServer_.getOnScreenWindowCount(count), "cgsGetOnScreenWindowCount")) return std::nullopt;
    return count;
}

std::vector<WindowID> Bridging::cgsGetOnScreenWindowList() const {
    const auto count = cgsGetOnScreenWindowCount();
    if (!count) return {};
    std::vector<WindowID> windows = windowListBuffer(*count);
    std::int32_t listed = 0;
    if (!succeeded(windowServer_.getOnScreenWindowList(windows, listed), "cgsGetOnScreenWindowList")) return {};
    keepReportedEntries(windows, listed);
    return windows;
}

std::optional<std::int32_t> Bridging::cgsGetWindowCount() const {
    std::int32_t count = 0;
    if (!succeeded(windowServer_.getWindowCount(count), "cgsGetWindowCount")) return std::nullopt;
    return count;
}

// Being listed as on screen is not enough: the frame must also intersect the bounds of an active
// display. A window missing from the list is answered before its frame is queried, and a failed
// query along the way counts as false.
bool Bridging::isWindowOnAnyDisplay(WindowID window) const {
    const auto onScreen = cgsGetOnScreenWindowList();
    if (std::find(onScreen.begin(), onScreen.end(), window) == onScreen.end()) return false;
    const auto frame = cgsGetScreenRectForWindow(window);
    if (!frame) return false;
    const auto displays = getActiveDisplayList();
    return std::any_of(displays.begin(), displays.end(),
                       [&](DisplayID display) { return windowServer_.displayBounds(display).intersects(*frame); });
}

// None stands for empty input, so an array that is returned has at least one element. It is a copy
// and does not depend on the span's storage.
std::optional<std::vector<WindowID>> Bridging::makeWindowIDArray(std::span<const WindowID> windows) {
    if (windows.empty()) return std::nullopt;
    return std::vector<WindowID>(windows.begin(), windows.end());
}

}  // namespace vell
