#pragma once

#include "Platform/Workspace/RunningApplication.h"
#include "Shared/WindowServer/WindowInfo.h"

#include <optional>

namespace vell {

// Whether the window is one of the application's own section dividers: titled "Vell.ControlItem." and owned by
// the application itself or by Control Center, which hosts status-item windows on some systems. The same title on
// any other process's window is an ordinary item. `owner` is the running application of the window's owner.
bool isOwnControlItemWindow(const WindowInfo& window, const std::optional<RunningApplication>& owner);

}  // namespace vell
