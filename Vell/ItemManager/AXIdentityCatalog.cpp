/*
 * Matches a frame to an accessibility element by the area they share. `bestIdentity` walks the
 * candidates once, keeping the largest and second largest qualifying overlaps, so that an
 * ambiguous match can be refused.
 */
#include "Vell/ItemManager/AXIdentityCatalog.h"

#include <algorithm>

namespace vell::AXIdentityCatalog {

namespace {

double area(const Rect& rect) { return rect.isEmpty() ? 0 : rect.width() * rect.height(); }

// Both sides are tested, because two negative differences would multiply to a positive area.
double intersectionArea(const Rect& a, const Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0 ? width * height : 0;
}

// The overlap of the two frames when it covers more than half of the smaller one, else 0.
double qualifyingOverlap(const Rect& a, const Rect& b) {
    const double overlap = intersectionArea(a, b);
    const double smaller = std::min(area(a), area(b));
    // The bound is strict: for areas 100 and 400 an overlap of 50 gives 0 and 51 qualifies. An
    // empty frame has area 0 and so never matches.
    return overlap > 0 && smaller > 0 && overlap > smaller / 2 ? overlap : 0;
}

}  // namespace

std::optional<AXItemIdentity> bestIdentity(const Rect& frame, std::span<const AXItemIdentity> identities) {
    const AXItemIdentity* best = nullptr;
    double bestOverlap = 0;
    double runnerUpOverlap = 0;
    for (const AXItemIdentity& identity : identities) {
        const double overlap = qualifyingOverlap(frame, identity.frame);
        if (overlap <= 0) continue;
        if (overlap > bestOverlap) {
            runnerUpOverlap = bestOverlap;
            bestOverlap = overlap;
            best = &identity;
        } else if (overlap > runnerUpOverlap) {
            runnerUpOverlap = overlap;
        }
    }
    // Overlaps 60, 80, 80 end with both values at 80 and give none; a further 90 would win, with
    // 80 as runner-up.
    if (!best || runnerUpOverlap == bestOverlap) return std::nullopt;
    return *best;
}

}  // namespace vell::AXIdentityCatalog
