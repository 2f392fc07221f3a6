#pragma once

#include <cstdint>
#include <optional>
#include <set>

namespace vell::LayoutSolver {

// The nearest eligible positions on either side of one position in a list: after it (the next higher) and
// before it (the next lower).
struct NeighborPositions {
    std::optional<std::int64_t> after;
    std::optional<std::int64_t> before;

    bool operator==(const NeighborPositions&) const = default;
};

// The nearest positions of `eligible` above and below `index` within 0 to `count` - 1, never `index` itself;
// neither for an index outside the list. Members of `eligible` outside the list are never answered.
NeighborPositions nearestEligibleNeighbors(std::int64_t index, std::int64_t count, const std::set<std::int64_t>& eligible);

}  // namespace vell::LayoutSolver
