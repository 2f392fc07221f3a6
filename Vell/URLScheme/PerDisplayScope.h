#pragma once

#include <string>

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

}  // namespace vell
