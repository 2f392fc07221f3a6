#pragma once

#include "Vell/Automation/MenuBarItemTrigger.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// The stored trigger list, a JSON array of triggers in priority order, read element by element: an element that
// does not read as a trigger (a number past the range of a double included) costs only itself.
struct DecodedTriggerList {
    std::vector<MenuBarItemTrigger> triggers;  // those that read, in order
    std::size_t undecodableCount = 0;
};

// None when the bytes are not JSON or not an array.
std::optional<DecodedTriggerList> decodeTriggerList(std::string_view bytes);

// The compact JSON array. Throws SettingsEncodingError when a trigger holds a number that is not finite.
std::string encodedTriggerList(const std::vector<MenuBarItemTrigger>& triggers);

}  // namespace vell
