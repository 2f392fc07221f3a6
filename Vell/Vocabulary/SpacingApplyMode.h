#pragma once

#include <optional>
#include <string_view>

namespace vell {

// What applying an item-spacing offset does beyond writing the system's spacing keys; stored by its raw text.
enum class SpacingApplyMode {
    relaunchApps,  // also relaunch the applications that own menu-bar items, so they take the new spacing
    writeOnly,     // only write the keys
};

constexpr std::string_view rawValue(SpacingApplyMode mode) {
    return mode == SpacingApplyMode::relaunchApps ? "relaunchApps" : "writeOnly";
}

// The mode stored under exactly this text; none for any other.
constexpr std::optional<SpacingApplyMode> spacingApplyMode(std::string_view rawValue) {
    if (rawValue == "relaunchApps") return SpacingApplyMode::relaunchApps;
    if (rawValue == "writeOnly") return SpacingApplyMode::writeOnly;
    return std::nullopt;
}

}  // namespace vell
