/*
 * Writes profiles out as version 1 bundles, each loaded from its file and joined with associations
 * from the manifest list. The export of one profile replaces a file and lets any failure reach the
 * caller, while the export of all returns text and gets past single failures.
 */
#include "Vell/Profiles/ProfileManager.h"

#include "Platform/Defaults/AtomicFile.h"

#include <algorithm>

namespace vell {

void ProfileManager::exportProfile(const UUID& id, const std::filesystem::path& file) const {
    ProfileExportEntry entry{.profile = loadProfile(id)};
    const std::vector<ProfileMetadata>& entries = profiles.get();
    // A profile that loads but is not listed is exported without associations.
    if (const auto listed = std::ranges::find(entries, id, &ProfileMetadata::id); listed != entries.end()) {
        entry.associatedDisplayUUID = listed->associatedDisplayUUID;
        entry.associatedDisplayName = listed->associatedDisplayName;
    }
    // The text is encoded in full before the file is replaced, so an encoding failure leaves an
    // existing file as it was.
    replaceFileAtomically(file, encoder_.encodeExportBundle({.version = 1, .entries = {std::move(entry)}}));
}

std::optional<std::string> ProfileManager::exportAllProfiles() const {
    ProfileExportBundle bundle{.version = 1, .entries = {}};
    for (const ProfileMetadata& listed : profiles.get()) {
        // The try is inside the loop so that one failure costs one profile: of three with the
        // second unreadable, two are exported.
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
        // An encoding failure gives up the whole bundle, unlike a failed load. No value thus means
        // failure, since an empty list still encodes to a bundle.
        return std::nullopt;
    }
}

}  // namespace vell
