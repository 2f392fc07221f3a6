#pragma once

#include <optional>
#include <string_view>

namespace vell {

// Which profiles an item-spacing change is saved to; stored by its raw text.
enum class SpacingProfileSaveScope { activeProfile, allProfiles };

constexpr std::string_view rawValue(SpacingProfileSaveScope scope) {
    return scope == SpacingProfileSaveScope::activeProfile ? "activeProfile" : "allProfiles";
}

constexpr std::optional<SpacingProfileSaveScope> spacingProfileSaveScope(std::string_view rawValue) {
    if (rawValue == "activeProfile") return SpacingProfileSaveScope::activeProfile;
    if (rawValue == "allProfiles") return SpacingProfileSaveScope::allProfiles;
    return std::nullopt;
}

}  // namespace vell
