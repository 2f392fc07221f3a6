/*
 * Reads and writes the status bar's keys directly in the defaults domain it refers to, building
 * each key with storedStatusItemKey so that getters and setters meet under the same entry.
 */
#include "Platform/StatusBar/StoredStatusItemDefaults.h"

#include "Platform/Defaults/UserDefaults.h"

#include <string>

namespace vell {

namespace {

// Tests presence, not truth: a stored 0 or false is written like any other value, and only an
// absent one removes the key.
void write(UserDefaults& domain, const std::string& key, std::optional<PlistValue> value) {
    if (value) {
        domain.set(key, std::move(*value));
    } else {
        domain.remove(key);
    }
}

}  // namespace

std::optional<double> StoredStatusItemDefaults::number(std::string_view keyName, std::string_view autosaveName) {
    return domain_.realValue(storedStatusItemKey(keyName, autosaveName));
}

void StoredStatusItemDefaults::setNumber(std::string_view keyName, std::string_view autosaveName,
                                         std::optional<double> value) {
    // Wrapping the number in an optional gives both branches one type, and keeps absence apart
    // from 0.
    write(domain_, storedStatusItemKey(keyName, autosaveName), value ? std::optional<PlistValue>(PlistValue(*value)) : std::nullopt);
}

std::optional<bool> StoredStatusItemDefaults::flag(std::string_view keyName, std::string_view autosaveName) {
    return domain_.boolValue(storedStatusItemKey(keyName, autosaveName));
}

void StoredStatusItemDefaults::setFlag(std::string_view keyName, std::string_view autosaveName,
                                       std::optional<bool> value) {
    write(domain_, storedStatusItemKey(keyName, autosaveName), value ? std::optional<PlistValue>(PlistValue(*value)) : std::nullopt);
}

}  // namespace vell
