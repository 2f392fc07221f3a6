#pragma once

#include "Vell/Items/TextDictionarySetting.h"

#include <map>
#include <string>
#include <string_view>

namespace vell {

// Where items shown only for a while stood before they were shown, by identifier text, as the item manager
// stores them under "MenuBarItemManager.pendingReturnDestinations": the identifier text of the item they stood
// next to, and on which side of it.
using PendingReturnDestinations = std::map<std::string, TextDictionary>;

namespace ReturnDestination {
inline constexpr std::string_view kNeighborKey = "neighbor";
inline constexpr std::string_view kPositionKey = "position";
// The position of an item that stood to the left of its neighbour, and to its right.
inline constexpr std::string_view kLeftPosition = "left";
inline constexpr std::string_view kRightPosition = "right";
}  // namespace ReturnDestination

}  // namespace vell
