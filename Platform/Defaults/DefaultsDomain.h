#pragma once

#include <string>
#include <string_view>

namespace vell {

// The domain every application reads system-wide settings from.
inline constexpr std::string_view kGlobalDomainName = "NSGlobalDomain";

// Whether a domain's settings apply on every machine the user signs in to or on this one only.
enum class PreferencesHost { any, current };

// Names one stored set of settings: an application's or service's own domain, or the global domain.
struct DefaultsDomain {
    std::string name;
    PreferencesHost host = PreferencesHost::any;

    bool operator==(const DefaultsDomain&) const = default;
};

}  // namespace vell
