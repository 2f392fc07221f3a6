/*
 * Edits profiles in their files without applying them to the running app. An edit loads the
 * profile, changes it, stamps its modification time and writes it back. Edits of one profile go
 * through saveProfile; edits of all go through editAllProfiles, which updates the list and the
 * manifest once at the end.
 */
#include "Vell/Profiles/ProfileManager.h"

#include <algorithm>

namespace vell {

namespace {

// The item spacing a profile holds, in points either side of the system's.
constexpr double kMaximumSpacingOffset = 16;

}  // namespace

bool ProfileManager::updateActiveProfileSectionOrder(const std::string& sectionKey,
                                                     const std::vector<std::string>& identifiers) {
    const std::optional<UUID> active = activeProfileID.get();
    // Having no active profile and failing to load or save it both come back as false; the failure
    // is also logged.
    if (!active) return false;
    try {
        Profile profile = loadProfile(*active);
        MenuBarLayoutSnapshot& layout = profile.menuBarLayout;
        layout.savedSectionOrder[sectionKey] = identifiers;
        if (layout.itemOrder) {
            (*layout.itemOrder)[sectionKey] = identifiers;
        } else {
            // A profile without an item order gets a copy of the whole saved order, not just this
            // section, so the other sections are not lost from it. The section set above is
            // already part of that copy.
            layout.itemOrder = layout.savedSectionOrder;
        }
        profile.modifiedAt = WallClock::now();
        saveProfile(profile);
        return true;
    } catch (const std::exception& error) {
        log_.error(std::string("updateActiveProfileSectionOrder failed: ") + error.what());
        return false;
    }
}

// Loads and edits every profile before writing the first, so one that cannot be read throws while
// all the files are still untouched. They share a single modification time.
void ProfileManager::editAllProfiles(const std::function<void(Profile&)>& edit) {
    const WallInstant now = WallClock::now();
    std::vector<Profile> edited;
    for (const ProfileMetadata& entry : profiles.get()) {
        Profile profile = loadProfile(entry.id);
        edit(profile);
        profile.modifiedAt = now;
        edited.push_back(std::move(profile));
    }
    for (const Profile& profile : edited) writeProfileFile(profile);
    std::vector<ProfileMetadata> entries = profiles.get();
    for (const Profile& profile : edited) {
        const auto entry = std::ranges::find(entries, profile.id, &ProfileMetadata::id);
        if (entry != entries.end()) entry->modifiedAt = profile.modifiedAt;
    }
    setProfiles(std::move(entries));
    saveManifest();
}

void ProfileManager::setSpacingOffsetInAllProfiles(const std::string& displayUUID, double offset) {
    // An offset of 20 is stored as 16 and one of -30 as -16.
    const double clamped = std::max(std::min(offset, kMaximumSpacingOffset), -kMaximumSpacingOffset);
    editAllProfiles([&](Profile& profile) {
        // A display the profile does not list yet starts from the built-in configuration.
        profile.displayConfigurations[displayUUID].itemSpacingOffset = clamped;
    });
}

void ProfileManager::applyGlobalDisplayConfigurationToAllProfiles(const DisplayZelBarConfiguration& configuration,
                                                                  bool replaceListedDisplays) {
    editAllProfiles([&](Profile& profile) {
        profile.globalDisplayConfiguration = configuration;
        // Without replacement, displays that have an entry of their own keep it, and only the
        // global configuration changes.
        if (!replaceListedDisplays) return;
        for (auto& [displayUUID, listed] : profile.displayConfigurations) listed = configuration;
    });
}

// An unreadable profile and one without automation give the same empty result, so the caller
// cannot tell them apart.
ProfileAutomation ProfileManager::loadAutomation(const UUID& id) const {
    try {
        return loadProfile(id).automation.value_or(ProfileAutomation{});
    } catch (const std::exception&) {
        return {};
    }
}

// An empty hook removes the one stored for that phase and leaves the other phase alone. Unlike
// loadAutomation, this throws when the profile cannot be loaded, before anything is written.
void ProfileManager::saveAutomation(std::optional<HookScript> hook, HookPhase phase, const UUID& id) {
    Profile profile = loadProfile(id);
    ProfileAutomation automation = profile.automation.value_or(ProfileAutomation{});
    (phase == HookPhase::post ? automation.postHook : automation.preHook) = std::move(hook);
    // Automation that has become empty is dropped from the profile rather than stored as an empty
    // record.
    profile.automation = automation.isEmpty() ? std::nullopt : std::optional(automation);
    profile.modifiedAt = WallClock::now();
    saveProfile(profile);
}

}  // namespace vell
