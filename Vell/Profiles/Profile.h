#pragma once

#include "Shared/WindowServer/UUID.h"

#include <string>

namespace vell {

// A profile's entry in the profile manager's list: who it is and the name the person gave it.
struct ProfileMetadata {
    UUID id;
    std::string name;
    bool operator==(const ProfileMetadata&) const = default;
};

// One stored profile, as far as this form reads one: its identity and name. Its settings and layout join it with
// the applying of profiles.
struct Profile {
    UUID id;
    std::string name;
};

}  // namespace vell
