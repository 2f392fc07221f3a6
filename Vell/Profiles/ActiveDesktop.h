#pragma once

#include <optional>
#include <string>

namespace vell {

class WindowServer;

// What automatic switching compares with the profiles' associations, read from the window server. Main thread.
//
// The UUID text of the display with the active menu bar (the main display when the window server names none);
// none when that display has no UUID.
std::optional<std::string> activeMenuBarDisplayUUID(WindowServer& windowServer);
// The persistent key of the active Space; none while the managed Spaces do not list it.
std::optional<std::string> activeSpaceKey(WindowServer& windowServer);

}  // namespace vell
