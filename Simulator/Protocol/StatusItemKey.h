#pragma once

#include <string>
#include <string_view>

namespace vell::sim {

// The status bar keeps each item's stored keys in the defaults domain of the item's owner, under
// "NSStatusItem " + key name + " " + autosave name; both sides of the protocol name them so.
std::string statusItemKey(std::string_view keyName, std::string_view autosaveName);

inline constexpr std::string_view kPreferredPositionKey = "Preferred Position";
inline constexpr std::string_view kVisibleKey = "Visible";

}  // namespace vell::sim
