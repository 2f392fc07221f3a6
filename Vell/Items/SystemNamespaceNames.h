#pragma once

#include <string_view>

namespace vell::SystemNamespaceNames {

// The owners of the system's own menu-bar items, as they appear in item namespaces.
inline constexpr std::string_view controlCenter = "com.apple.controlcenter";
inline constexpr std::string_view systemUIServer = "com.apple.systemuiserver";
inline constexpr std::string_view textInputMenuAgent = "com.apple.TextInputMenuAgent";
inline constexpr std::string_view weatherMenu = "com.apple.weather.menu";
inline constexpr std::string_view passwordsMenuBarExtra = "com.apple.Passwords.MenuBarExtra";
inline constexpr std::string_view screenCaptureUI = "com.apple.screencaptureui";
inline constexpr std::string_view screenSharingMenuAgent = "com.apple.SSMenuAgent";
// A process without a bundle identifier, named by its process name.
inline constexpr std::string_view gamePolicyAgent = "GamePolicyAgent";

}  // namespace vell::SystemNamespaceNames
