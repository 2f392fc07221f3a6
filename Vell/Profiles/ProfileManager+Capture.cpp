/*
 * Captures the live settings and menu bar layout into profiles, partly from the settings objects
 * and partly from the values stored in the defaults. Creating a profile writes its file, then
 * lists it and saves the manifest. Updating one creates a temporary profile the same way, moves
 * its content under the existing id and removes the temporary again, while refreshing replaces the
 * layout alone. The last two also hand the item manager the new layout, a refresh only when its
 * profile is the active one.
 */
#include "Vell/Profiles/ProfileManager.h"

#include "Vell/Foundation/Defaults.h"
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <algorithm>

namespace vell {

namespace {

// Marks the short-lived profile of an update, which checks for this name before it uses the entry
// and deletes its file.
constexpr const char* kTemporaryUpdateName = "__temp_update__";

// The item manager's keys of its layout.
constexpr std::string_view kSavedSectionOrderKey = "MenuBarItemManager.savedSectionOrder";
constexpr std::string_view kPinnedHiddenKey = "MenuBarItemManager.pinnedHiddenBundleIDs";
constexpr std::string_view kPinnedAlwaysHiddenKey = "MenuBarItemManager.pinnedAlwaysHiddenBundleIDs";

// The stored value in the form `read` takes, or the empty one when it is missing or of another form.
template <class Read>
auto storedOrEmpty(const UserDefaults& defaults, std::string_view key, Read read) {
    // The result type comes from what `read` returns; the call inside decltype is never evaluated,
    // so a missing value is not dereferenced there.
    const std::optional<PlistValue> value = defaults.value(key);
    using Value = typename decltype(read(*value))::value_type;
    return value ? read(*value).value_or(Value{}) : Value{};
}

// A dictionary whose every value is data.
std::optional<std::map<std::string, std::vector<std::uint8_t>>> dataDictionary(const PlistValue& value) {
    const PlistDictionary* dictionary = value.getIf<PlistDictionary>();
    if (!dictionary) return std::nullopt;
    std::map<std::string, std::vector<std::uint8_t>> entries;
    for (const auto& [key, entry] : *dictionary) {
        const PlistData* data = entry.getIf<PlistData>();
        // One value of another kind rejects the whole dictionary, so a capture holds either all
        // the entries or, through storedOrEmpty, none.
        if (!data) return std::nullopt;
        entries.emplace(key, *data);
    }
    return entries;
}

// Each identifier of a non-empty section to that section.
std::map<std::string, std::string> invertedOrder(const SectionOrder& order) {
    std::map<std::string, std::string> sections;
    for (const auto& [sectionKey, identifiers] : order) {
        // For example, hidden: [a, b] and visible: [] give a to hidden and b to hidden, with no
        // trace of visible. An identifier listed twice keeps the section visited last.
        for (const std::string& identifier : identifiers) sections[identifier] = sectionKey;
    }
    return sections;
}

}  // namespace

void ProfileManager::captureCurrentSettings(Profile& profile, AppSettings& settings,
                                            const MenuBarAppearanceManager& appearance) const {
    const DisplaySettingsManager& displays = settings.displaySettings();
    profile.generalSettings = GeneralSettingsSnapshot::of(settings.general());
    profile.advancedSettings = AdvancedSettingsSnapshot::of(settings.advanced());
    // The hotkeys are copied as stored bytes and not decoded, so a combination that would not
    // decode does not stop the capture.
    profile.hotkeys = storedOrEmpty(defaults_, Defaults::rawValue(Defaults::Key::hotkeys), dataDictionary);
    profile.displayConfigurations = displays.configurations();
    profile.globalDisplayConfiguration = displays.globalConfiguration();
    profile.confirmSpacingRelaunch = displays.confirmSpacingRelaunch();
    profile.unconfirmedSpacingProfileScope = displays.unconfirmedSpacingProfileScope();
    profile.appearanceConfiguration = appearance.configuration.get();
}

MenuBarLayoutSnapshot ProfileManager::captureLayoutSnapshot(MenuBarItemManager& itemManager) const {
    MenuBarLayoutSnapshot layout{
        .savedSectionOrder = storedOrEmpty(defaults_, kSavedSectionOrderKey, LayoutStoreValues::dictionaryOfStringArrays),
        .pinnedHiddenBundleIDs = storedOrEmpty(defaults_, kPinnedHiddenKey, LayoutStoreValues::stringArray),
        .pinnedAlwaysHiddenBundleIDs = storedOrEmpty(defaults_, kPinnedAlwaysHiddenKey, LayoutStoreValues::stringArray),
        .customNames = storedOrEmpty(defaults_, Defaults::rawValue(Defaults::Key::menuBarItemCustomNames),
                                     LayoutStoreValues::stringDictionary),
    };
    // This order is built from the item cache as it is now, whereas savedSectionOrder above is
    // what was last stored. The section map on the next line inverts it, so the order must be set
    // first.
    layout.itemOrder = itemManager.buildSectionOrder(itemManager.itemCache.get());
    layout.itemSectionMap = invertedOrder(*layout.itemOrder);
    layout.newItemsPlacement = itemManager.layoutStore().newItemsPlacement().get();
    layout.itemHotkeys =
        storedOrEmpty(defaults_, Defaults::rawValue(Defaults::Key::menuBarItemHotkeys), dataDictionary);
    return layout;
}

void ProfileManager::createProfile(const std::string& name, const ProfileCaptureSources& sources) {
    Profile profile{.id = UUID::random(), .name = name, .createdAt = WallClock::now(), .modifiedAt = WallClock::now()};
    captureCurrentSettings(profile, sources.settings, sources.appearance);
    profile.menuBarLayout = captureLayoutSnapshot(sources.itemManager);
    // The file comes before the list entry: should writing throw, the list and the manifest are
    // still as they were.
    writeProfileFile(profile);
    std::vector<ProfileMetadata> entries = profiles.get();
    // Added at the end, where updateProfileFromCurrentState looks for it. The entry starts with no
    // associations.
    entries.push_back(
        {.id = profile.id, .name = name, .createdAt = profile.createdAt, .modifiedAt = profile.modifiedAt});
    setProfiles(std::move(entries));
    saveManifest();
}

void ProfileManager::updateProfileFromCurrentState(const UUID& id, const ProfileCaptureSources& sources) {
    const std::vector<ProfileMetadata> listed = profiles.get();
    const auto target = std::ranges::find(listed, id, &ProfileMetadata::id);
    if (target == listed.end()) return;
    const std::string name = target->name;
    const WallInstant createdAt = target->createdAt;
    // The person's hooks are no part of the live state: the update keeps them, as every other edit does.
    const ProfileAutomation hooks = loadAutomation(id);

    // Goes through the ordinary creation, so the list and the saved manifest hold the temporary
    // entry until it is taken out below.
    createProfile(kTemporaryUpdateName, sources);
    const ProfileMetadata temporary = profiles.get().back();
    // Guards what follows, which takes over this entry's content and deletes its file.
    if (temporary.name != kTemporaryUpdateName) return;
    Profile updated = loadProfile(temporary.id);
    updated.id = id;
    updated.name = name;
    updated.createdAt = createdAt;
    updated.modifiedAt = WallClock::now();
    // Without a hook the automation is absent rather than empty, which keeps it out of the profile
    // file.
    updated.automation = hooks.isEmpty() ? std::nullopt : std::optional(hooks);
    // Written while the temporary file still exists, so the captured state is on disk in one file
    // or the other throughout.
    writeProfileFile(updated);

    std::error_code ignored;
    // The overload with an error code does not throw: if the file cannot be removed, the update
    // still goes on to unlist the temporary profile.
    std::filesystem::remove(profileFile(temporary.id), ignored);
    std::vector<ProfileMetadata> entries = profiles.get();
    std::erase_if(entries, [&](const ProfileMetadata& entry) { return entry.id == temporary.id; });
    // Passes a copy, as the list is still needed for the new date. Observers get the removal and
    // the date as two changes, and the entry is edited in place so that its associations stay.
    setProfiles(entries);
    if (const auto entry = std::ranges::find(entries, id, &ProfileMetadata::id); entry != entries.end()) {
        entry->modifiedAt = updated.modifiedAt;
        setProfiles(std::move(entries));
    }
    saveManifest();
    // The profile now matches the live state, so it becomes the active one, and the item manager
    // is armed with a layout captured anew.
    activeProfileID.set(id);
    sources.itemManager.rearmActiveProfileLayout(captureLayoutSnapshot(sources.itemManager).layoutSpec());
}

void ProfileManager::refreshProfileLayout(const UUID& id, MenuBarItemManager& itemManager) {
    Profile profile = loadProfile(id);
    profile.menuBarLayout = captureLayoutSnapshot(itemManager);
    profile.modifiedAt = WallClock::now();
    saveProfile(profile);
    // Another profile's refresh changes only what is stored: arming its layout would replace that
    // of the active profile.
    if (activeProfileID.get() == id) itemManager.rearmActiveProfileLayout(profile.menuBarLayout.layoutSpec());
}

}  // namespace vell
