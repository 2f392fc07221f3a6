#include "Vell/ItemManager/Layout/LayoutSolver+Neighbors.h"

#include <iterator>

namespace vell::LayoutSolver {

NeighborPositions nearestEligibleNeighbors(std::int64_t index, std::int64_t count, const std::set<std::int64_t>& eligible) {
    if (index < 0 || index >= count) return {};
    NeighborPositions neighbors;
    // The set is ordered: the first member above the index, and the last one below it.
    if (const auto above = eligible.upper_bound(index); above != eligible.end() && *above < count) {
        neighbors.after = *above;
    }
    if (const auto notBelow = eligible.lower_bound(index); notBelow != eligible.begin()) {
        const std::int64_t below = *std::prev(notBelow);
        if (below >= 0) neighbors.before = below;
    }
    return neighbors;
}

}  // namespace vell::LayoutSolver
