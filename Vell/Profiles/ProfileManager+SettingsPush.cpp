/*
 * Pushes a profile's stored settings into the live app, in one pass without suspension. Some
 * values are written to the defaults, others are handed to the objects in the apply targets. Of
 * the layout, only the custom names, the item hotkeys and the placement of new items are dealt
 * with here, not the order of the sections.
 */
#include "Vell/Profiles/ProfileManager.h"

#include "Vell/Foundation/Defaults.h"
#include "Vell/Input/Hotkey.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

namespace vell {

namespace {

using StoredBytes = std::map<std::string, std::vector<std::uint8_t>>;

PlistDictionary storedDataOf(const StoredBytes& entries) {
    PlistDictionary dictionary;
    for (const auto& [key, bytes] : entries) dictionary.emplace(key, PlistData(bytes));
    return dictionary;
}

PlistDictionary storedTextsOf(const std::map<std::string, std::string>& entries) {
    PlistDictionary dictionary;
    for (const auto& [key, text] : entries) dictionary.emplace(key, text);
    return dictionary;
}

}  // namespace

void ProfileManager::applyProfileSettings(const Profile& profile, const ApplyTargets& targets) {
    AppSettings& settings = targets.settings;
    applySnapshot(settings.general(), profile.generalSettings);
    applySnapshot(settings.advanced(), profile.advancedSettings);

    defaults_.set(Defaults::rawValue(Defaults::Key::hotkeys), storedDataOf(profile.hotkeys));
    for (const std::shared_ptr<Hotkey>& hotkey : settings.hotkeys().hotkeys()) {
        const std::string key(rawValue(hotkey->action()));
        const auto entry = profile.hotkeys.find(key);
        if (entry == profile.hotkeys.end()) {
            // A hotkey the profile does not list is cleared, so none is carried over from the
            // profile before.
            hotkey->setKeyCombination(std::nullopt);
            continue;
        }
        try {
            hotkey->setKeyCombination(decodeKeyCombination(PlistData(entry->second)));
        } catch (const SettingsDecodingError& error) {
            // An entry that cannot be decoded leaves this hotkey's combination as it was, and the
            // loop goes on.
            log_.error("Failed to decode hotkey for " + key + ": " + error.what());
        }
    }

    DisplaySettingsManager& displays = settings.displaySettings();
    displays.setGlobalConfiguration(profile.globalDisplayConfiguration);
    displays.isSpacingReactionSuspended = true;
    // applyProfileSpacing reads its offset from these configurations, so they have to be in place
    // before it runs.
    displays.setConfigurations(profile.displayConfigurations);
    displays.isSpacingReactionSuspended = false;
    displays.setConfirmSpacingRelaunch(profile.confirmSpacingRelaunch);
    displays.setUnconfirmedSpacingProfileScope(profile.unconfirmedSpacingProfileScope);

    targets.appearance.setConfiguration(profile.appearanceConfiguration);

    const MenuBarLayoutSnapshot& layout = profile.menuBarLayout;
    defaults_.set(Defaults::rawValue(Defaults::Key::menuBarItemCustomNames), storedTextsOf(layout.customNames));
    defaults_.set(Defaults::rawValue(Defaults::Key::menuBarItemHotkeys),
                  storedDataOf(layout.itemHotkeys.value_or(StoredBytes{})));
    // Sent after the defaults are written, so a subscriber that reads them in answer finds the new
    // hotkeys.
    itemHotkeysWritten_.send({});

    // Without a stored placement the current one stays, whereas absent item hotkeys are written as
    // an empty dictionary.
    if (layout.newItemsPlacement) targets.items.applyProfileNewItemsPlacement(*layout.newItemsPlacement);
}

}  // namespace vell
