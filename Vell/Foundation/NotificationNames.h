#pragma once

#include <string_view>

namespace vell::notificationNames {

// Posted on the distributed notification center when the system switches between light and dark appearance.
inline constexpr std::string_view appleInterfaceThemeChanged = "AppleInterfaceThemeChangedNotification";

// Posted on the process's notification centre once the settings URL scheme has set a settings key; the user
// information holds "key" and one of "value" (Boolean), "doubleValue" (real number) or "rawEnumValue" (integer).
inline constexpr std::string_view settingsDidChangeViaURI = "com.dravik.Vell.settingsDidChangeViaURI";

// Posted on the process's notification centre once the settings URL scheme has accepted a per-display set or
// toggle; the user information names the key, the scope and the value ("key", "scope", "toggle", "value",
// "stringValue").
inline constexpr std::string_view perDisplaySettingsDidChangeViaURI = "com.dravik.Vell.perDisplaySettingsDidChangeViaURI";
// Posted on the distributed centre for a get answered by broadcast: the acknowledgement as JSON under "json".
inline constexpr std::string_view settingsURIGetResponse = "com.dravik.Vell.settingsURIGetResponse";

// Posted on the process's notification centre, without user information, after every change of the list of
// applications the settings URL scheme accepts ("SettingsURIWhitelist").
inline constexpr std::string_view settingsURIWhitelistDidChange = "com.dravik.Vell.settingsURIWhitelistDidChange";

}  // namespace vell::notificationNames
