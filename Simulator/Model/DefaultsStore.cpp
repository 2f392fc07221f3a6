/*
 * Reads and writes single settings in property list files, one file per domain, keeping nothing in
 * memory between calls. Reads load the file afresh and turn failures into null or absent, while
 * every write goes through one locked load, change and save. The status-item calls build a key
 * from a key name and an autosave name, then go through the general ones.
 */
#include "Simulator/Model/DefaultsStore.h"

#include "Platform/Defaults/DomainFile.h"
#include "Platform/Defaults/DomainLock.h"
#include "Platform/Defaults/PreferencesLocation.h"
#include "Simulator/Model/DefaultsValueJson.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vell::sim {

namespace {

DomainFile fileOf(std::string_view domain) {
    return DomainFile(preferencesFilePath(DefaultsDomain{std::string(domain)}));
}

// Under the domain's lock, on what the file holds now, so that no other writer's settings are lost.
void edit(std::string_view domain, const std::function<void(PlistDictionary&)>& change) {
    // The lock comes before the load and is held until the function returns, after the save.
    // Loading first would let another writer's change slip in between and be overwritten.
    const DomainFile file = fileOf(domain);
    const DomainLock writers(file.path());
    const PlistDictionary stored = file.load().values;
    PlistDictionary edited = stored;
    change(edited);
    // An edit that changes nothing, such as removing a key that isn't there, leaves the file
    // untouched.
    if (edited != stored) file.save(edited);
}

}  // namespace

nlohmann::json DefaultsStore::value(std::string_view domain, std::string_view key) const {
    try {
        const PlistDictionary values = fileOf(domain).load().values;
        const auto found = values.find(key);
        // A missing key gives the same null as an unreadable file or stored data, so callers
        // cannot tell these apart.
        return found == values.end() ? nlohmann::json() : jsonOf(found->second);
    } catch (const std::invalid_argument&) {
        return nullptr;
    } catch (const std::system_error&) {
        return nullptr;
    }
}

void DefaultsStore::set(std::string_view domain, std::string_view key, const nlohmann::json& value) {
    // Converted before the lock is taken, so a value that cannot be stored throws without touching
    // the file. The move below is sound because `edit` runs the change once.
    PlistValue stored = plistOf(value);
    edit(domain, [&](PlistDictionary& values) { values.insert_or_assign(std::string(key), std::move(stored)); });
}

void DefaultsStore::remove(std::string_view domain, std::string_view key) {
    edit(domain, [&](PlistDictionary& values) {
        if (const auto found = values.find(key); found != values.end()) values.erase(found);
    });
}

std::optional<double> DefaultsStore::currentHostItemSpacing() const {
    try {
        const DefaultsDomain global{std::string(kGlobalDomainName), PreferencesHost::current};
        const PlistDictionary values = DomainFile(preferencesFilePath(global)).load().values;
        const auto found = values.find("NSStatusItemSpacing");
        if (found == values.end()) return std::nullopt;
        // Only a signed integer counts: a stored 8 gives 8.0, a stored real 8.5 gives nothing.
        const auto* spacing = found->second.getIf<std::int64_t>();
        return spacing ? std::optional<double>(static_cast<double>(*spacing)) : std::nullopt;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::optional<double> DefaultsStore::preferredPosition(std::string_view domain, std::string_view autosaveName) const {
    const nlohmann::json stored = value(domain, storedStatusItemKey(kPreferredPositionKey, autosaveName));
    if (!stored.is_number()) return std::nullopt;
    return stored.get<double>();
}

void DefaultsStore::setStatusItemValue(std::string_view domain, std::string_view keyName,
                                       std::string_view autosaveName, const std::optional<nlohmann::json>& value) {
    const std::string key = storedStatusItemKey(keyName, autosaveName);
    try {
        // Only an absent value removes the key. A JSON null makes `set` throw, which is swallowed
        // below, and the old setting stays.
        if (value) {
            set(domain, key, *value);
        } else {
            remove(domain, key);
        }
    } catch (const std::invalid_argument&) {
        // No file can hold this item's keys.
    } catch (const std::system_error&) {
        // The application's settings file cannot take them now; the item is as asked all the same, as a status
        // bar whose application cannot save its preferences still shows or hides it.
    }
}

std::optional<bool> DefaultsStore::statusItemFlag(std::string_view domain, std::string_view keyName,
                                                  std::string_view autosaveName) const {
    const nlohmann::json stored = value(domain, storedStatusItemKey(keyName, autosaveName));
    // A stored number 1 is no Boolean and reads as absent.
    if (!stored.is_boolean()) return std::nullopt;
    return stored.get<bool>();
}

}  // namespace vell::sim
