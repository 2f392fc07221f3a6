#pragma once

#include "Vell/Profiles/Records/ProfileMetadata.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// The name of the profile the Focus filter requests, for the Focus state triggers see. Reads the manifest file
// directly and keeps its names in one process-wide cache, read again only when the file's modification date
// changes. Safe from any thread: the cache is looked at and replaced under a lock, so callers never parse the
// file twice for one modification date.
class VellFocusModeStore {
public:
    VellFocusModeStore() = delete;

    // "Vell/Profiles/profiles.json" in the person's application-support folder.
    static std::filesystem::path manifestURL();
    // The requested profile's name; the requested id itself when the manifest has no name for it; none while
    // nothing is requested.
    static std::optional<std::string> requestedProfileName();
    // The name of the first manifest record with the id text, through the cache.
    static std::optional<std::string> profileName(const std::string& id);

    // The manifest's records in file order, read strictly: none at all when the file cannot be read or any
    // record does not read.
    static std::vector<ProfileMetadata> manifestRecords(const std::filesystem::path& manifest);
    // The same of the manifest's text.
    static std::vector<ProfileMetadata> manifestRecordsIn(std::string_view text);
};

}  // namespace vell
