/*
 * Keeps a hotkey for each listed profile and stores the combinations in the defaults by profile
 * id. A rebuild retires the old hotkeys, drops stored combinations of profiles no longer listed,
 * then makes and publishes new hotkeys. After that a changed combination comes back through the
 * hotkey's handler, which updates both the defaults and the map from hotkey to profile.
 */
#include "Vell/Profiles/ProfileManager.h"

#include "Vell/Foundation/Defaults.h"
#include "Vell/Input/Hotkey.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/Settings/HotkeysSettings.h"

#include <algorithm>
#include <set>

namespace vell {

namespace {

std::string_view profileHotkeysKey() { return Defaults::rawValue(Defaults::Key::profileHotkeys); }

// Also true of an empty dictionary. One that holds any other kind of value is not pruned by the
// rebuild and stays as stored.
bool holdsOnlyData(const PlistDictionary& stored) {
    return std::ranges::all_of(stored, [](const auto& entry) { return entry.second.template getIf<PlistData>(); });
}

// A decoding failure leaves the hotkey without a combination.
std::optional<KeyCombination> storedCombination(const PlistDictionary& stored, const std::string& key) {
    const auto entry = stored.find(key);
    if (entry == stored.end()) return std::nullopt;
    const PlistData* data = entry->second.getIf<PlistData>();
    // Treated like a missing entry, so one unusable value does not keep the other profiles from
    // getting their hotkeys.
    if (!data) return std::nullopt;
    try {
        return decodeOptionalKeyCombination(*data);
    } catch (const SettingsDecodingError&) {
        return std::nullopt;
    }
}

}  // namespace

void ProfileManager::rebuildProfileHotkeys() {
    if (!targets_) return;
    // The old hotkeys are disabled and lose their handlers first, since someone else may still
    // share ownership of them after they are replaced.
    for (const auto& [id, hotkey] : profileHotkeys.get()) hotkey->disable();
    dropProfileHotkeyHandlers();
    hotkeyProfileMap.clear();

    std::set<std::string> listed;
    for (const ProfileMetadata& entry : profiles.get()) listed.insert(entry.id.string());
    if (std::optional<PlistDictionary> stored = defaults_.dictionaryValue(profileHotkeysKey());
        stored && holdsOnlyData(*stored)) {
        // With A, B and C stored and only A and C listed, B goes. The defaults are written only if
        // something was removed.
        const std::size_t removed = std::erase_if(*stored, [&](const auto& entry) { return !listed.contains(entry.first); });
        if (removed > 0) defaults_.set(profileHotkeysKey(), std::move(*stored));
    }

    // Read again, because the dictionary above may have been moved from and is out of scope.
    const PlistDictionary stored = defaults_.dictionaryValue(profileHotkeysKey()).value_or(PlistDictionary{});
    std::map<UUID, std::shared_ptr<Hotkey>> rebuilt;
    for (const ProfileMetadata& entry : profiles.get()) {
        std::shared_ptr<Hotkey> hotkey = Hotkey::make(std::nullopt, HotkeyAction::profileApply);
        targets_->settings.hotkeys().connect(*hotkey);
        hotkey->enable();
        if (std::optional<KeyCombination> combination = storedCombination(stored, entry.id.string())) {
            // Set before the handler is attached, so restoring a stored combination does not write
            // it back.
            hotkey->setKeyCombination(std::move(combination));
        }
        hotkeyProfileMap.insert_or_assign(hotkey.get(), entry.id);
        // The hotkey owns this handler, so a shared pointer to itself in here would keep it alive
        // forever. The manager is held by plain pointer, which is why dropProfileHotkeyHandlers
        // must run before it goes.
        hotkey->keyCombinationDidChange = [this, weakHotkey = std::weak_ptr<Hotkey>(hotkey), id = entry.id] {
            if (const std::shared_ptr<Hotkey> changed = weakHotkey.lock()) profileHotkeyDidChange(*changed, id);
        };
        rebuilt.insert_or_assign(entry.id, std::move(hotkey));
    }
    profileHotkeys.set(std::move(rebuilt));
}

// The handlers call into the manager: a hotkey it replaces, or leaves behind as it ends, stores nothing more.
void ProfileManager::dropProfileHotkeyHandlers() {
    for (const auto& [id, hotkey] : profileHotkeys.get()) hotkey->keyCombinationDidChange = nullptr;
}

void ProfileManager::profileHotkeyDidChange(const Hotkey& hotkey, const UUID& profileID) {
    // The whole dictionary is read, one entry changed and all of it written back, which keeps the
    // other profiles' combinations.
    PlistDictionary stored = defaults_.dictionaryValue(profileHotkeysKey()).value_or(PlistDictionary{});
    const std::optional<KeyCombination> combination = hotkey.keyCombination();
    if (combination) {
        stored.insert_or_assign(profileID.string(), encodeKeyCombination(*combination));
    } else {
        // No combination is stored as no entry, which storedCombination reads back as none.
        stored.erase(profileID.string());
    }
    defaults_.set(profileHotkeysKey(), std::move(stored));
    if (combination) {
        hotkeyProfileMap.insert_or_assign(&hotkey, profileID);
    } else {
        // The map's keys are plain pointers used for identity; a hotkey without a combination no
        // longer leads to a profile.
        hotkeyProfileMap.erase(&hotkey);
    }
}

}  // namespace vell
