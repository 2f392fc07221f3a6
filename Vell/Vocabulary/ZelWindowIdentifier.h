#pragma once

#include <string_view>

namespace vell {

// The application's windows other than its panels; each window's identifier is the raw value of its case.
enum class ZelWindowIdentifier { settings, permissions };

constexpr std::string_view rawValue(ZelWindowIdentifier identifier) {
    return identifier == ZelWindowIdentifier::settings ? "SettingsWindow" : "PermissionsWindow";
}

}  // namespace vell
