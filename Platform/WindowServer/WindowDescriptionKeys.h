#pragma once

#include <string_view>

namespace vell {

// Keys of a window description (one dictionary of the window-description list).
inline constexpr std::string_view kCGWindowNumber = "kCGWindowNumber";
inline constexpr std::string_view kCGWindowOwnerPID = "kCGWindowOwnerPID";
inline constexpr std::string_view kCGWindowBounds = "kCGWindowBounds";
inline constexpr std::string_view kCGWindowLayer = "kCGWindowLayer";
inline constexpr std::string_view kCGWindowName = "kCGWindowName";
inline constexpr std::string_view kCGWindowOwnerName = "kCGWindowOwnerName";
inline constexpr std::string_view kCGWindowIsOnscreen = "kCGWindowIsOnscreen";

// Keys of the dictionary form of a rectangle, as kCGWindowBounds holds it.
inline constexpr std::string_view kRectX = "X";
inline constexpr std::string_view kRectY = "Y";
inline constexpr std::string_view kRectWidth = "Width";
inline constexpr std::string_view kRectHeight = "Height";

}  // namespace vell
