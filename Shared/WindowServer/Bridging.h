#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/ManagedSpace.h"
#include "Shared/WindowServer/MenuBarWindowListOption.h"
#include "Shared/WindowServer/UUID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vell {

// The one place that asks the window server about windows, displays and Spaces. Every operation answers at
// once and never fails: a failure of the window server is logged once, under the category "Bridging", and
// becomes an absent value, an empty list, false or the main display. Keeps no state; any thread may call.
class Bridging {
public:
    using MenuBarWindowListOption = vell::MenuBarWindowListOption;
    using ManagedSpace = vell::ManagedSpace;

    explicit Bridging(WindowServer& windowServer, DiagLog log = DiagLog("Bridging"));
    // The bridging of the platform bound to the process (Platform/PlatformBinding.h), for code whose shape is
    // static.
    static Bridging bound();

    WindowServer& windowServer() const { return windowServer_; }

    // Connection.
    void cgsSetConnectionProperty(const PropertyList& value, std::string_view key) const;

    // Processes.
    // Whether the application with the process identifier has stopped answering; false when there is none.
    bool getProcessForPID(ProcessID pid) const;
    // How long an application may leave events unanswered before the window server reports it unresponsive.
    void cgsEventSetAppIsUnresponsiveNotificationTimeout(double seconds) const;

    // Displays.
    std::optional<std::uint32_t> getActiveDisplayCount() const;
    std::vector<DisplayID> getActiveDisplayList() const;
    std::optional<UUID> getDisplayUUID(DisplayID display) const;
    // The display that shows the active menu bar; the main display when that cannot be told.
    DisplayID getActiveMenuBarDisplayID() const;

    // Spaces.
    std::optional<SpaceID> getCurrentSpaceID(DisplayID display) const;
    // `wideMask` adds bit 16 to the Space mask.
    std::vector<SpaceID> cgsCopySpacesForWindows(WindowID window, bool wideMask = false) const;
    std::vector<ManagedSpace> cgsCopyManagedDisplaySpaces() const;

    // Windows.
    std::optional<Rect> cgsGetScreenRectForWindow(WindowID window) const;
    std::optional<WindowLevel> cgsGetWindowLevel(WindowID window) const;
    std::optional<std::int32_t> cgsGetOnScreenWindowCount() const;
    // In the window server's order, front to back.
    std::vector<WindowID> cgsGetOnScreenWindowList() const;
    std::optional<std::int32_t> cgsGetWindowCount() const;
    // On screen and within the bounds of an active display.
    bool isWindowOnAnyDisplay(WindowID window) const;
    // The form the window-description call takes; none for an empty list.
    static std::optional<std::vector<WindowID>> makeWindowIDArray(std::span<const WindowID> windows);

    // Menu-bar windows.
    // The menu-bar windows of every process (status-item windows and the menu bars), in the window server's
    // order.
    std::vector<WindowID> getProcessMenuBarWindowList() const;
    // The menu-bar windows that pass the options' filters, in the window server's order.
    std::vector<WindowID> getMenuBarWindowList(MenuBarWindowListOption options) const;

private:
    using WindowFilter = std::function<bool(WindowID)>;

    // The filters the options ask for, in the order they run: on screen, active Space, items only. The
    // on-screen list and the active Space are read here, once.
    std::vector<WindowFilter> menuBarWindowFilters(MenuBarWindowListOption options) const;
    // Whether the call named `call` succeeded; a failure is logged as "<call> failed with error <description>".
    bool succeeded(CGError error, std::string_view call) const;

    WindowServer& windowServer_;
    DiagLog log_;
};

}  // namespace vell
