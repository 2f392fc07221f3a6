#include "Platform/StatusBar/StoredStatusItemDefaults.h"

#include "Platform/Defaults/UserDefaults.h"

#include <string>

namespace vell {

namespace {

// "NSStatusItem", the key name and the autosave name, joined by single blanks.
std::string storedKey(std::string_view keyName, std::string_view autosaveName) {
    std::string key = "NSStatusItem ";
    key += keyName;
    key += ' ';
    key += autosaveName;
    return key;
}

void write(UserDefaults& domain, const std::string& key, std::optional<PlistValue> value) {
    if (value) {
        domain.set(key, std::move(*value));
    } else {
        domain.remove(key);
    }
}

}  // namespace

std::optional<double> StoredStatusItemDefaults::number(std::string_view keyName, std::string_view autosaveName) {
    return domain_.realValue(storedKey(keyName, autosaveName));
}

void StoredStatusItemDefaults::setNumber(std::string_view keyName, std::string_view autosaveName,
                                         std::optional<double> value) {
    write(domain_, storedKey(keyName, autosaveName), value ? std::optional<PlistValue>(PlistValue(*value)) : std::nullopt);
}

std::optional<bool> StoredStatusItemDefaults::flag(std::string_view keyName, std::string_view autosaveName) {
    return domain_.boolValue(storedKey(keyName, autosaveName));
}

void StoredStatusItemDefaults::setFlag(std::string_view keyName, std::string_view autosaveName,
                                       std::optional<bool> value) {
    write(domain_, storedKey(keyName, autosaveName), value ? std::optional<PlistValue>(PlistValue(*value)) : std::nullopt);
}

}  // namespace vell
