#pragma once

#include "Vell/Profiles/Profile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// One profile as it travels between machines: the whole profile with the display and Space its manifest entry
// ties it to, which a profile file never holds.
struct ProfileExportEntry {
    Profile profile;
    std::optional<std::string> associatedDisplayUUID;
    std::optional<std::string> associatedDisplayName;
    std::optional<std::string> associatedSpaceKey;
    std::optional<std::string> associatedSpaceName;
};

// Profiles leaving or entering the system as one document. Every bundle written has version 1; no reader compares
// the version.
struct ProfileExportBundle {
    std::int64_t version = 1;
    std::vector<ProfileExportEntry> entries;
};

}  // namespace vell
