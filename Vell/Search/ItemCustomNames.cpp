/*
 * Trims custom item names and keeps them by identifier in one dictionary of the user defaults.
 */
#include "Vell/Search/ItemCustomNames.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/DefaultsKey.h"

namespace vell {

std::string trimmedCustomName(std::string_view name) {
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = name.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // For "  Wi Fi " the first kept position is 2 and the last 6, so 6 - 2 + 1 = 5 characters
    // remain, the inner blank among them.
    return std::string(name.substr(first, name.find_last_not_of(kBlanks) - first + 1));
}

// Read and written as the stored dictionary, not as text: an entry of another kind is kept as it was.
bool storeCustomName(UserDefaults& defaults, const std::string& identifier, std::string_view name) {
    const std::string_view key = Defaults::rawValue(Defaults::Key::menuBarItemCustomNames);
    PlistDictionary names;
    if (const std::optional<PlistValue> stored = defaults.value(key)) {
        const PlistDictionary* dictionary = stored->getIf<PlistDictionary>();
        // A stored value that is no dictionary is not overwritten; false reports that nothing was
        // stored.
        if (!dictionary) return false;
        names = *dictionary;
    }
    // A blank name removes the entry.
    if (std::string trimmed = trimmedCustomName(name); trimmed.empty()) {
        names.erase(identifier);
    } else {
        names.insert_or_assign(identifier, PlistValue(std::move(trimmed)));
    }
    defaults.set(key, std::move(names));
    return true;
}

}  // namespace vell
