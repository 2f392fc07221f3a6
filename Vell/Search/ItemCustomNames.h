#pragma once

#include <string>
#include <string_view>

namespace vell {

class UserDefaults;

// The names the person gives menu-bar items, kept in "MenuBarItemCustomNames" as a dictionary from an item's tag
// identifier to its name.

// The name without spaces and tabs at either end; line breaks stay.
std::string trimmedCustomName(std::string_view name);

// Stores the trimmed name under the identifier, or removes the entry when nothing is left, changing no other
// entry, whatever its value. False, storing nothing, when the stored value is no dictionary.
bool storeCustomName(UserDefaults& defaults, const std::string& identifier, std::string_view name);

}  // namespace vell
