/*
 * Asks the window server about connections, processes, displays and windows, and turns its error
 * codes and out-parameters into plain return values. Calls that answer with a CGError pass through
 * `succeeded`, which logs a failure so that the caller only has to pick its fallback. The display
 * and window lists take two calls, one for the count and one to fill a buffer of that size, and
 * the second call's own number decides how much of the buffer is kept. Broader questions, such as
 * which display has the active menu bar, are built from these smaller queries.
 */
#include "Shared/WindowServer/Bridging.h"

#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Shared/WindowServer/CGErrorDescription.h"
#include "Shared/WindowServer/WindowListBuffer.h"

#include <algorithm>

namespace vell {

// The window server is held by reference and not owned, so it must outlive this object and its
// copies.
Bridging::Bridging(WindowServer& windowServer, DiagLog log) : windowServer_(windowServer), log_(std::move(log)) {}

Bridging Bridging::bound() { return Bridging(PlatformBinding::platform().windowServer()); }

bool Bridging::succeeded(CGError error, std::string_view call) const {
    if (error == CGError::success) return true;
    // A failed level query reads "cgsGetWindowLevel failed with error 1001: illegalArgument" in
    // the log.
    log_.error(std::string(call) + " failed with error " + description(error));
    return false;
}

void Bridging::cgsSetConnectionProperty(const PropertyList& value, std::string_view key) const {
    // The result is dropped on purpose of the signature: the caller gets no answer, and a failure
    // shows up in the log alone.
    succeeded(windowServer_.setConnectionProperty(key, value), "cgsSetConnectionProperty");
}

bool Bridging::getProcessForPID(ProcessID pid) const {
    ProcessSerialNumber process;
    // The unresponsive check takes a serial number and not a process identifier, so the process
    // has to be looked up first.
    const std::int32_t result = windowServer_.getProcessForPID(pid, process);
    // An exited process is no failure: it simply is not unresponsive.
    if (result == kProcessNotFound) return false;
    // This status is a plain integer and not a CGError, so it cannot go through `succeeded` and is
    // logged as a bare number.
    if (result != 0) {
        log_.error("getProcessForPID failed with error " + std::to_string(result));
        return false;
    }
    return windowServer_.eventIsAppUnresponsive(process);
}

void Bridging::cgsEventSetAppIsUnresponsiveNotificationTimeout(double seconds) const {
    succeeded(windowServer_.eventSetAppIsUnresponsiveNotificationTimeout(seconds),
              "cgsEventSetAppIsUnresponsiveNotificationTimeout");
}

std::optional<std::uint32_t> Bridging::getActiveDisplayCount() const {
    std::uint32_t count = 0;
    // With no room to fill, the call reports just the number of displays.
    if (!succeeded(windowServer_.getActiveDisplayList({}, &count), "CGGetActiveDisplayList")) return std::nullopt;
    return count;
}

std::vector<DisplayID> Bridging::getActiveDisplayList() const {
    const auto count = getActiveDisplayCount();
    if (!count) return {};
    std::vector<DisplayID> displays(*count, 0);
    // A display unplugged since the count leaves its entry unfilled; only the entries the call reports are
    // displays.
    std::uint32_t filled = 0;
    if (!succeeded(windowServer_.getActiveDisplayList(displays, &filled), "CGGetActiveDisplayList")) return {};
    // Counted 3 but filled 2 keeps 2 entries. The minimum covers the opposite case: a reported
    // number above the buffer's size would make `resize` append zeros that are no displays.
    displays.resize(std::min<std::size_t>(filled, displays.size()));
    return displays;
}

std::optional<UUID> Bridging::getDisplayUUID(DisplayID display) const {
    const auto text = windowServer_.displayUUID(display);
    // A text that does not parse is treated like a missing one, and both log the same message.
    auto uuid = text ? UUID::parse(*text) : std::nullopt;
    if (!uuid) log_.error("CGDisplayCreateUUIDFromDisplayID returned nil for display " + std::to_string(display));
    return uuid;
}

DisplayID Bridging::getActiveMenuBarDisplayID() const {
    const auto identifier = windowServer_.copyActiveMenuBarDisplayIdentifier();
    // Comparing parsed UUIDs rather than texts makes the match independent of letter case. If the
    // identifier is missing or malformed, or no active display matches, control falls through to
    // the main display.
    if (const auto active = identifier ? UUID::parse(*identifier) : std::nullopt) {
        for (const DisplayID display : getActiveDisplayList()) {
            // `active` holds a value here, so a display whose UUID cannot be read compares unequal
            // and the search moves on.
            if (getDisplayUUID(display) == active) return display;
        }
    }
    return windowServer_.mainDisplayID();
}

std::optional<Rect> Bridging::cgsGetScreenRectForWindow(WindowID window) const {
    Rect frame;
    const CGError error = windowServer_.getScreenRectForWindow(window, frame);
    // `frame` counts only after success; on failure it is discarded, so callers never see the
    // default rectangle as an answer.
    if (!succeeded(error, "cgsGetScreenRectForWindow")) return std::nullopt;
    return frame;
}

std::optional<WindowLevel> Bridging::cgsGetWindowLevel(WindowID window) const {
    WindowLevel level = 0;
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
    // Windows can open or close between the count and this call, so `listed`, not the earlier
    // count, says how many entries were reported.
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

// Checks the on-screen list first, so that frame and displays are queried only for a listed
// window. A failed list or frame query also gives false, so false does not prove that the window
// is hidden.
bool Bridging::isWindowOnAnyDisplay(WindowID window) const {
    const auto onScreen = cgsGetOnScreenWindowList();
    if (std::find(onScreen.begin(), onScreen.end(), window) == onScreen.end()) return false;
    const auto frame = cgsGetScreenRectForWindow(window);
    if (!frame) return false;
    const auto displays = getActiveDisplayList();
    // Overlapping one display is enough; the window need not lie wholly inside it.
    return std::any_of(displays.begin(), displays.end(),
                       [&](DisplayID display) { return windowServer_.displayBounds(display).intersects(*frame); });
}

std::optional<std::vector<WindowID>> Bridging::makeWindowIDArray(std::span<const WindowID> windows) {
    // `WindowInfo::createWindows` relies on the absent value to stop before it asks for
    // descriptions.
    if (windows.empty()) return std::nullopt;
    return std::vector<WindowID>(windows.begin(), windows.end());
}

}  // namespace vell
