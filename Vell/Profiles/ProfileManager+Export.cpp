#include "Vell/Profiles/ProfileManager.h"

#include "Platform/Defaults/AtomicFile.h"

#include <algorithm>

namespace vell {

namespace {

// Turns off every hook of the profile, keeping its path and time-out; the number of hooks it has.
std::size_t disableHooks(Profile& profile) {
    if (!profile.automation) return 0;
    std::size_t count = 0;
    for (std::optional<HookScript>* hook : {&profile.automation->preHook, &profile.automation->postHook}) {
        if (!*hook) continue;
        (*hook)->isEnabled = false;
        ++count;
    }
    return count;
}

}  // namespace

void ProfileManager::exportProfile(const UUID& id, const std::filesystem::path& file) const {
    ProfileExportEntry entry{.profile = loadProfile(id)};
    const std::vector<ProfileMetadata>& entries = profiles.get();
    if (const auto listed = std::ranges::find(entries, id, &ProfileMetadata::id); listed != entries.end()) {
        entry.associatedDisplayUUID = listed->associatedDisplayUUID;
        entry.associatedDisplayName = listed->associatedDisplayName;
    }
    replaceFileAtomically(file, encoder_.encodeExportBundle({.version = 1, .entries = {std::move(entry)}}));
}

std::optional<std::string> ProfileManager::exportAllProfiles() const {
    ProfileExportBundle bundle{.version = 1, .entries = {}};
    for (const ProfileMetadata& listed : profiles.get()) {
        try {
            bundle.entries.push_back({.profile = loadProfile(listed.id),
                                      .associatedDisplayUUID = listed.associatedDisplayUUID,
                                      .associatedDisplayName = listed.associatedDisplayName,
                                      .associatedSpaceKey = listed.associatedSpaceKey,
                                      .associatedSpaceName = listed.associatedSpaceName});
        } catch (const std::exception& error) {
            // A backup that leaves a profile out says so.
            log_.error("exportAllProfiles: skipping " + listed.id.string() + ", cannot read: " + error.what());
        }
    }
    try {
        return encoder_.encodeExportBundle(bundle);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::size_t ProfileManager::importProfiles(const std::filesystem::path& file) {
    const ProfileExportBundle bundle = decoder_.decodeExportBundle(fileContents(file, kMaximumProfileImportSize));
    std::size_t disabledHooks = 0;
    for (const ProfileExportEntry& entry : bundle.entries) {
        Profile imported = entry.profile;
        imported.id = UUID::random();
        imported.createdAt = WallClock::now();
        imported.modifiedAt = WallClock::now();
        // Programs from elsewhere run only once the person has seen and turned on each.
        disabledHooks += disableHooks(imported);
        try {
            writeProfileFile(imported);
        } catch (...) {
            // The profiles imported so far have their files: list them before the error goes up.
            saveManifest();
            throw;
        }
        std::vector<ProfileMetadata> entries = profiles.get();
        entries.push_back({.id = imported.id, .name = imported.name, .createdAt = imported.createdAt,
                           .modifiedAt = imported.modifiedAt});
        setProfiles(std::move(entries));
        if (entry.associatedDisplayUUID) {
            setDisplayAssociation(entry.associatedDisplayUUID, entry.associatedDisplayName, imported.id);
        }
        if (entry.associatedSpaceKey) setSpaceAssociation(entry.associatedSpaceKey, entry.associatedSpaceName, imported.id);
    }
    saveManifest();
    if (disabledHooks > 0) {
        log_.info("importProfiles: " + std::to_string(disabledHooks) + " imported hook(s) left disabled until approved");
    }
    return disabledHooks;
}

}  // namespace vell
