#pragma once

#include <string>
#include <string_view>

namespace vell {

// Which displays a per-display change made through the settings URL scheme is for.
struct PerDisplayScope {
    enum class Kind { specificDisplay, activeDisplay, allEnabledDisplays, allNonZelBarDisplays };

    Kind kind = Kind::activeDisplay;
    std::string uuid;  // the display UUID text, for specificDisplay only

    bool operator==(const PerDisplayScope&) const = default;
};

// The case name, as log lines print a scope ("activeDisplay", `specificDisplay(uuid: "…")`).
inline std::string description(const PerDisplayScope& scope) {
    switch (scope.kind) {
        case PerDisplayScope::Kind::specificDisplay: return "specificDisplay(uuid: \"" + scope.uuid + "\")";
        case PerDisplayScope::Kind::activeDisplay: return "activeDisplay";
        case PerDisplayScope::Kind::allEnabledDisplays: return "allEnabledDisplays";
        case PerDisplayScope::Kind::allNonZelBarDisplays: return "allNonZelBarDisplays";
    }
    return "activeDisplay";
}

inline constexpr std::string_view kSpecificScopePrefix = "specific:";

// The text a per-display change notice carries: "specific:<UUID>", "active", "allEnabled", "allNonZelBar".
inline std::string scopeText(const PerDisplayScope& scope) {
    switch (scope.kind) {
        case PerDisplayScope::Kind::specificDisplay: return std::string(kSpecificScopePrefix) + scope.uuid;
        case PerDisplayScope::Kind::activeDisplay: return "active";
        case PerDisplayScope::Kind::allEnabledDisplays: return "allEnabled";
        case PerDisplayScope::Kind::allNonZelBarDisplays: return "allNonZelBar";
    }
    return "active";
}

// The scope a scope text names; any text but those scopeText writes means the active display.
inline PerDisplayScope parsePerDisplayScope(std::string_view text) {
    using Kind = PerDisplayScope::Kind;
    if (text.starts_with(kSpecificScopePrefix)) {
        return {Kind::specificDisplay, std::string(text.substr(kSpecificScopePrefix.size()))};
    }
    if (text == "allEnabled") return {Kind::allEnabledDisplays, {}};
    if (text == "allNonZelBar") return {Kind::allNonZelBarDisplays, {}};
    return {Kind::activeDisplay, {}};
}

}  // namespace vell
