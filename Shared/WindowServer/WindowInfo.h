#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/Bridging.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vell {

// One window of the window server, as its window description tells it. A plain value: the application also
// sends lists of these to the item service (coded form in WindowInfo+Coding.h).
struct WindowInfo {
    WindowID windowID = 0;
    ProcessID ownerPID = 0;
    Rect bounds;
    std::int64_t layer = 0;
    std::optional<std::string> title;
    std::optional<std::string> ownerName;
    bool isOnScreen = false;

    bool operator==(const WindowInfo&) const = default;

    // The record of one window description; none when the number, owner, bounds or layer is missing or of
    // the wrong type. A missing or mistyped name or owner name is absent, a missing on-screen flag false.
    static std::optional<WindowInfo> fromDescription(const PropertyList& description);

    // The records of the windows that still exist, in the order the window server describes them. Failures
    // of the window server give an empty list after one warning under `log`.
    static std::vector<WindowInfo> createWindows(const Bridging& bridging, std::span<const WindowID> windowIDs,
                                                 const DiagLog& log = logger());

    // The record of one window; none when it no longer exists.
    static std::optional<WindowInfo> fromWindowID(const Bridging& bridging, WindowID windowID,
                                                  const DiagLog& log = logger());

    // The display's own menu-bar window: the window server's "Menubar" window at the main-menu level, on
    // screen, within the display's bounds.
    static std::optional<WindowInfo> menuBarWindow(WindowServer& windowServer, std::span<const WindowInfo> windows,
                                                   DisplayID display);

    // The display's wallpaper window: a Dock window whose title begins with "Wallpaper", within the display's
    // bounds.
    static std::optional<WindowInfo> wallpaperWindow(WindowServer& windowServer, Workspace& workspace,
                                                     std::span<const WindowInfo> windows, DisplayID display);

    // At a menu-bar-related level (the pop-up menu level or one below it, the status level, the main-menu
    // level), or owned by the window server.
    bool isMenuBarLevel() const;

    // The record type's own logger, category "WindowInfo".
    static const DiagLog& logger();
};

}  // namespace vell

template <>
struct std::hash<vell::WindowInfo> {
    std::size_t operator()(const vell::WindowInfo& window) const noexcept;
};
