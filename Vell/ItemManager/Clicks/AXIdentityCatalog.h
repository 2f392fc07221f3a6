#pragma once

#include "Platform/Geometry/Geometry.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vell {
struct RunningApplication;
}

namespace vell::AXIdentityCatalog {

// What the accessibility tree tells of one menu-bar item element.
struct AXItemIdentity {
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> help;
    Rect frame;

    bool operator==(const AXItemIdentity&) const = default;
};

// The identities of the applications' extras-menu-bar elements and everything below them to six levels, in walk
// order (applications in turn, depth first, parents first). Only elements with a frame yield one. One read visits
// at most 512 elements and stops starting new ones after 500 ms; each element gets a 0.25 s messaging time-out, so
// a hung application costs at most that per call. Errors only shorten the list. Main thread; blocks while it reads.
std::vector<AXItemIdentity> identities(std::span<const RunningApplication> applications);

// The identity whose frame overlaps `frame` best: of those whose overlap is more than half of the smaller of
// the two (non-empty) areas, the one with the largest overlap. None when none qualifies or the two largest
// overlaps tie.
std::optional<AXItemIdentity> bestIdentity(const Rect& frame, std::span<const AXItemIdentity> identities);

}  // namespace vell::AXIdentityCatalog
