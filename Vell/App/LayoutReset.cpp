/*
 * Recognises the reset option among the arguments and wipes the stored layout, removing the listed
 * keys from one store and resetting the divider positions through the other.
 */
#include "Vell/App/LayoutReset.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include <algorithm>

namespace vell {

bool asksForLayoutReset(std::span<const char* const> arguments) {
    return std::ranges::any_of(arguments, [](const char* argument) {
        // A null entry is skipped first, because a string_view cannot be built from a null
        // pointer.
        return argument != nullptr && std::string_view(argument) == kResetLayoutArgument;
    });
}

void resetLayout(UserDefaults& defaults, StatusItemDefaults& statusItemDefaults) {
    for (const std::string_view key : kLayoutResetKeys) defaults.remove(key);
    ControlItem::resetPreferredPositions(statusItemDefaults);
}

}  // namespace vell
