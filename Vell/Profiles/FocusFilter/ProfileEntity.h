#pragma once

#include <string>
#include <string_view>

namespace vell {

// A profile as the system's Focus settings offer it for the Focus filter: its UUID in upper-case text and its
// name, shown literally as the entity's title, with no subtitle and no image.
struct ProfileEntity {
    // How the Focus settings name the kind of entity.
    static constexpr std::string_view typeDisplayRepresentation = "Menu Bar Profile";

    std::string id;
    std::string name;

    bool operator==(const ProfileEntity&) const = default;
};

}  // namespace vell
