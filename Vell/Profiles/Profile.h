#pragma once

#include "Shared/WindowServer/UUID.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// A profile's entry in the profile manager's list: who it is and the name the person gave it.
struct ProfileMetadata {
    UUID id;
    std::string name;
    bool operator==(const ProfileMetadata&) const = default;
};

// What a profile's layout carries beside the sections, keyed by item identifier (the text form of the item's
// tag): the names the person gave items, and each item's hotkey as the stored JSON bytes of its key combination.
struct ProfileMenuBarLayout {
    std::map<std::string, std::string> customNames;
    std::optional<std::map<std::string, std::vector<std::uint8_t>>> itemHotkeys;
};

// One stored profile, as far as this form reads one: its identity, name and the item names and hotkeys of its
// layout. Its settings and the rest of its layout join it with the applying of profiles.
struct Profile {
    UUID id;
    std::string name;
    ProfileMenuBarLayout menuBarLayout;
};

}  // namespace vell
