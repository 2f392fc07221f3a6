#pragma once

#include "Platform/StatusBar/StatusItemDefaults.h"

#include <string_view>

namespace vell::sim {

// The status bar keeps each item's stored keys in the defaults domain of the item's owner, under
// `storedStatusItemKey`; both sides of the protocol name them so.
inline constexpr std::string_view kPreferredPositionKey = "Preferred Position";
inline constexpr std::string_view kVisibleKey = "Visible";

}  // namespace vell::sim
