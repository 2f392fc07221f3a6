/*
 * Picks the menu bar window or the wallpaper window of one display out of a list of window records
 * the caller already has. Both searches read the display's bounds once, then test the records in
 * list order and return the first that meets every condition, or none.
 */
#include "Shared/WindowServer/WindowInfo.h"

#include <algorithm>

namespace vell {

namespace {

constexpr std::string_view kWindowServerOwner = "Window Server";
constexpr std::string_view kMenuBarTitle = "Menubar";
constexpr std::string_view kDockBundleIdentifier = "com.apple.dock";
constexpr std::string_view kWallpaperTitlePrefix = "Wallpaper";

// Returns a copy, so the result stays valid after the list behind the span is gone.
std::optional<WindowInfo> firstWhere(std::span<const WindowInfo> windows,
                                     const std::function<bool(const WindowInfo&)>& qualifies) {
    const auto found = std::find_if(windows.begin(), windows.end(), qualifies);
    if (found == windows.end()) return std::nullopt;
    return *found;
}

}  // namespace

std::optional<WindowInfo> WindowInfo::menuBarWindow(WindowServer& windowServer, std::span<const WindowInfo> windows,
                                                    DisplayID display) {
    const Rect displayBounds = windowServer.displayBounds(display);
    return firstWhere(windows, [&](const WindowInfo& window) {
        // Owner name and title are optional, and an absent one never equals the constant, so
        // records without them fail here.
        return window.ownerName == kWindowServerOwner && window.isOnScreen &&
               window.layer == windowLevelForKey(WindowLevelKey::mainMenu) && window.title == kMenuBarTitle &&
               displayBounds.contains(window.bounds);
    });
}

std::optional<WindowInfo> WindowInfo::wallpaperWindow(WindowServer& windowServer, Workspace& workspace,
                                                      std::span<const WindowInfo> windows, DisplayID display) {
    const Rect displayBounds = windowServer.displayBounds(display);
    return firstWhere(windows, [&](const WindowInfo& window) {
        // The owner is identified by bundle identifier through its process, not by the record's
        // owner name. A process with no running application is passed over.
        const auto owner = workspace.runningApplication(window.ownerPID);
        if (!owner || owner->bundleIdentifier != kDockBundleIdentifier) return false;
        return window.title && window.title->starts_with(kWallpaperTitlePrefix) && displayBounds.contains(window.bounds);
    });
}

}  // namespace vell
