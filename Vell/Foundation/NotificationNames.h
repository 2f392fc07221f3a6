#pragma once

#include <string_view>

namespace vell::notificationNames {

// Posted on the distributed notification center when the system switches between light and dark appearance.
inline constexpr std::string_view appleInterfaceThemeChanged = "AppleInterfaceThemeChangedNotification";

}  // namespace vell::notificationNames
