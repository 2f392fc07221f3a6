#include "Vell/Settings/HotkeysSettings.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <algorithm>

namespace vell {

namespace {

std::string_view hotkeysKey() { return Defaults::rawValue(Defaults::Key::hotkeys); }

// The stored dictionary, only when every value in it is data.
std::optional<PlistDictionary> storedCombinations(const UserDefaults& defaults) {
    auto stored = defaults.dictionaryValue(hotkeysKey());
    if (!stored) return std::nullopt;
    const bool allData = std::ranges::all_of(*stored, [](const auto& entry) { return entry.second.template getIf<PlistData>(); });
    if (!allData) return std::nullopt;
    return stored;
}

}  // namespace

HotkeysSettings::HotkeysSettings(HotKeys& hotKeys, UserDefaults& defaults, DiagLog log)
    : diagLog_(std::move(log)), defaults_(defaults), registry_(std::make_shared<HotkeyRegistry>(hotKeys)) {
    requireMainActor();
    for (const HotkeyAction action : kHotkeySettingsCases) hotkeys_.push_back(Hotkey::make(std::nullopt, action));
    loadInitialState();
    observeHotkeyChanges();
}

HotkeysSettings::~HotkeysSettings() {
    for (const std::shared_ptr<Hotkey>& hotkey : hotkeys_) hotkey->keyCombinationDidChange = nullptr;
}

std::shared_ptr<Hotkey> HotkeysSettings::hotkey(HotkeyAction action) const {
    requireMainActor();
    const auto found = std::ranges::find_if(hotkeys_, [action](const auto& hotkey) { return hotkey->action() == action; });
    return found == hotkeys_.end() ? nullptr : *found;
}

// With no application state yet, an assignment here neither registers nor, before the save callbacks exist,
// writes anything back.
void HotkeysSettings::loadInitialState() {
    const auto stored = storedCombinations(defaults_);
    if (!stored) return;
    for (const std::shared_ptr<Hotkey>& hotkey : hotkeys_) {
        const auto entry = stored->find(rawValue(hotkey->action()));
        if (entry == stored->end()) continue;
        try {
            if (auto combination = decodeOptionalKeyCombination(*entry->second.getIf<PlistData>())) {
                hotkey->setKeyCombination(combination);
            }
        } catch (const SettingsDecodingError& error) {
            diagLog_.error(std::string("Error decoding hotkey: ") + error.what());
        }
    }
}

void HotkeysSettings::observeHotkeyChanges() {
    for (const std::shared_ptr<Hotkey>& hotkey : hotkeys_) {
        hotkey->keyCombinationDidChange = [this, weakHotkey = std::weak_ptr<Hotkey>(hotkey)] {
            if (const auto changed = weakHotkey.lock()) save(*changed);
        };
    }
}

void HotkeysSettings::save(const Hotkey& hotkey) {
    PlistDictionary stored = defaults_.dictionaryValue(hotkeysKey()).value_or(PlistDictionary{});
    const std::string key(rawValue(hotkey.action()));
    if (const auto combination = hotkey.keyCombination()) {
        stored.insert_or_assign(key, encodeKeyCombination(*combination));
    } else {
        stored.erase(key);
    }
    defaults_.set(hotkeysKey(), std::move(stored));
}

void HotkeysSettings::performSetup(std::weak_ptr<HotkeyResponder> responder) {
    requireMainActor();
    responder_ = std::move(responder);
    for (const std::shared_ptr<Hotkey>& hotkey : hotkeys_) {
        connect(*hotkey);
        hotkey->enable();
    }
}

void HotkeysSettings::connect(Hotkey& hotkey) const {
    requireMainActor();
    hotkey.connect(responder_, registry_);
}

}  // namespace vell
