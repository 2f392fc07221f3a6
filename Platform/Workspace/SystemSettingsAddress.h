#pragma once

namespace vell {

// Addresses that open a pane of the system's settings when the workspace opens them.
// The Focus pane, where Focus filters are added to a Focus mode.
inline constexpr char kFocusSettingsAddress[] = "x-apple.systempreferences:com.apple.Focus-Settings.extension";

}  // namespace vell
