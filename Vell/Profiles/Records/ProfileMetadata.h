#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Shared/WindowServer/UUID.h"

#include <cstddef>
#include <optional>
#include <string>

namespace vell {

// A profile's entry in the manifest: who it is, its name, its two dates, and the display and Space it is tied to.
// The associations live only here (and in an export), never in the profile's own file. Equal, and hashed alike,
// over all eight fields.
struct ProfileMetadata {
    UUID id;
    std::string name;
    WallInstant createdAt;
    WallInstant modifiedAt;
    std::optional<std::string> associatedDisplayUUID;
    std::optional<std::string> associatedDisplayName;
    std::optional<std::string> associatedSpaceKey;
    std::optional<std::string> associatedSpaceName;

    bool operator==(const ProfileMetadata&) const = default;
};

}  // namespace vell

template <>
struct std::hash<vell::ProfileMetadata> {
    std::size_t operator()(const vell::ProfileMetadata& metadata) const noexcept;
};
