#pragma once

#include "Platform/Geometry/Geometry.h"

#include <optional>
#include <span>
#include <string>

namespace vell::AXIdentityCatalog {

// What the accessibility tree tells of one menu-bar item element.
struct AXItemIdentity {
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> help;
    Rect frame;

    bool operator==(const AXItemIdentity&) const = default;
};

// The identity whose frame overlaps `frame` best: of those whose overlap is more than half of the smaller of
// the two (non-empty) areas, the one with the largest overlap. None when none qualifies or the two largest
// overlaps tie.
std::optional<AXItemIdentity> bestIdentity(const Rect& frame, std::span<const AXItemIdentity> identities);

}  // namespace vell::AXIdentityCatalog
