/*
 * Chooses where a temporarily shown item goes back to and keeps that choice until it is needed.
 * Before the move a neighbour is picked from the items then listed; when the item goes back, that
 * neighbour is looked up again in a fresh listing, and a section divider stands in when no
 * neighbour can be found. The pending entries sit in two maps of the layout store under the item's
 * tag identifier, and changing them is separate from saving them.
 */
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Neighbors.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"

#include <algorithm>
#include <string>

namespace vell {

namespace {

// Wording for the log lines only. The return after the switch answers for a value that is none of
// the three sections.
std::string sectionWords(MenuBarSectionName section) {
    switch (section) {
        case MenuBarSectionName::visible: return "visible section";
        case MenuBarSectionName::hidden: return "hidden section";
        case MenuBarSectionName::alwaysHidden: return "always-hidden section";
    }
    return "unknown section";
}

std::optional<MoveDestination> leftOfFirst(const MenuBarItemTag& tag, std::span<const MenuBarItem> items) {
    const MenuBarItem* found = MenuBarItem::first(tag, items);
    return found ? std::optional(MoveDestination::leftOfItem(*found)) : std::nullopt;
}

// Rebuilds a destination around a fresh copy of the item while keeping the side. Any side other
// than leftOfItem is taken as the right.
MoveDestination onSide(MoveDestination::Side side, const MenuBarItem& item) {
    return side == MoveDestination::Side::leftOfItem ? MoveDestination::leftOfItem(item)
                                                     : MoveDestination::rightOfItem(item);
}

MoveDestination::Side oppositeOf(MoveDestination::Side side) {
    return side == MoveDestination::Side::leftOfItem ? MoveDestination::Side::rightOfItem
                                                     : MoveDestination::Side::leftOfItem;
}

}  // namespace

std::optional<TemporaryShows::ReturnRoute> TemporaryShows::returnDestination(
    const MenuBarItem& item, std::span<const MenuBarItem> items, MenuBarSectionName section) const {
    requireMainActor();
    // The item's own position, the candidates and the neighbours found are all indexes into this
    // sorted copy, not into `items`, so it must keep its order until the route is built.
    std::vector<MenuBarItem> leftToRight(items.begin(), items.end());
    std::ranges::stable_sort(leftToRight, {}, [](const MenuBarItem& each) { return each.bounds.minX(); });
    const auto position = ItemCache::firstIndex(item.tag, leftToRight);
    if (!position) return std::nullopt;
    const ItemCache& cache = itemCache_.get();
    std::set<std::int64_t> candidates;
    for (std::size_t index = 0; index < leftToRight.size(); ++index) {
        const MenuBarItem& each = leftToRight[index];
        // The section is the one in the cache, not one judged from the item's place on the bar, so
        // an item the cache does not know is no candidate.
        const auto cached = cache.address(each.tag);
        if (each.tag.canBeHidden() && !each.isResolvedControlCenterGenericItem() && cached &&
            cached->section == section) {
            candidates.insert(static_cast<std::int64_t>(index));
        }
    }
    // With A, X, B from left to right, X being shown and A and B cached in its section, the
    // position is 1, the count 3 and the candidates {0, 2}. The route is then left of B, with A as
    // the fallback.
    const auto neighbors = LayoutSolver::nearestEligibleNeighbors(
        static_cast<std::int64_t>(*position), static_cast<std::int64_t>(leftToRight.size()), candidates);
    if (neighbors.after) {
        std::optional<FallbackNeighbor> fallback;
        if (neighbors.before) {
            const MenuBarItem& before = leftToRight[static_cast<std::size_t>(*neighbors.before)];
            // Only the tag and process are kept, which is what the later lookup in a new listing
            // goes by.
            fallback = FallbackNeighbor{before.tag, before.process()};
        }
        return ReturnRoute{MoveDestination::leftOfItem(leftToRight[static_cast<std::size_t>(*neighbors.after)]),
                           std::move(fallback)};
    }
    // No candidate stands to the right here, so there is no neighbour on the other side to fall
    // back on.
    if (neighbors.before) {
        return ReturnRoute{MoveDestination::rightOfItem(leftToRight[static_cast<std::size_t>(*neighbors.before)]),
                           std::nullopt};
    }
    auto sectionDestination = sectionReturnDestination(section, items);
    if (!sectionDestination) return std::nullopt;
    return ReturnRoute{std::move(*sectionDestination), std::nullopt};
}

std::optional<MoveDestination> TemporaryShows::sectionReturnDestination(MenuBarSectionName section,
                                                                        std::span<const MenuBarItem> items) {
    switch (section) {
        // Without a divider to aim at, an item of the visible section that has no neighbour gets
        // no route, and temporarilyShow then gives up before moving anything.
        case MenuBarSectionName::visible: return std::nullopt;
        case MenuBarSectionName::hidden: return leftOfFirst(MenuBarItemTag::hiddenControlItem(), items);
        case MenuBarSectionName::alwaysHidden:
            if (auto destination = leftOfFirst(MenuBarItemTag::alwaysHiddenControlItem(), items)) return destination;
            return leftOfFirst(MenuBarItemTag::hiddenControlItem(), items);
    }
    return std::nullopt;
}

std::optional<MoveDestination> TemporaryShows::resolveReturnDestination(const TemporarilyShownItemContext& context,
                                                                        std::span<const MenuBarItem> items) const {
    requireMainActor();
    const MoveDestination& recorded = context.returnDestination;
    // This copy dates from the start of the show, so its bounds may be out of date. It serves only
    // to find the item as it is listed now.
    const MenuBarItem& neighbor = recorded.targetItem();
    if (const MenuBarItem* current = MenuBarItem::first(neighbor.tag, neighbor.process(), items)) {
        return onSide(recorded.side, *current);
    }
    // A fallback is recorded only along with a left-of destination. For A, X, B the record says
    // left of B; with B gone, the opposite side puts X right of A, the same gap seen from its
    // other end.
    if (const auto& fallback = context.fallbackNeighbor) {
        if (const MenuBarItem* current = MenuBarItem::first(fallback->tag, fallback->pid, items)) {
            return onSide(oppositeOf(recorded.side), *current);
        }
    }
    const std::string words = sectionWords(context.originalSection);
    log_.debug("Return destination neighbors not found for " + context.tag.description() +
               "; falling back to section-level destination for " + words);
    auto destination = sectionReturnDestination(context.originalSection, items);
    if (!destination) {
        log_.error("No section destination to resolve return destination for " + context.tag.description() + " in " +
                   words);
    }
    return destination;
}

void TemporaryShows::recordPendingReturn(const MenuBarItemTag& tag, MenuBarSectionName section,
                                         const MoveDestination& destination) {
    requireMainActor();
    // An entry already kept for this tag is overwritten, so the latest show decides where the item
    // goes back to.
    layout_.pendingRelocations().modify(
        [&](auto& relocations) { relocations[tag.tagIdentifier()] = std::string(rawValue(section)); });
    recordPendingReturnDestination(tag, destination);
    // Saving comes last, once both maps have changed; an earlier save would miss the return
    // destination.
    layout_.savePendingRelocations();
}

// Keeps the neighbour's tag identifier without its process, since a process identifier means
// nothing once that application has been relaunched.
void TemporaryShows::recordPendingReturnDestination(const MenuBarItemTag& tag,
                                                    const MoveDestination& destination) {
    const std::string_view position = destination.side == MoveDestination::Side::rightOfItem
                                          ? ReturnDestination::kRightPosition
                                          : ReturnDestination::kLeftPosition;
    layout_.pendingReturnDestinations().modify([&](auto& destinations) {
        destinations[tag.tagIdentifier()] = TextDictionary{
            {std::string(ReturnDestination::kNeighborKey), destination.targetItem().tag.tagIdentifier()},
            {std::string(ReturnDestination::kPositionKey), std::string(position)}};
    });
}

// Erasing an identifier that has no entry does nothing, so either map may lack it. The caller has
// to save afterwards for the removal to last.
void TemporaryShows::forgetPendingReturn(const std::string& tagIdentifier) {
    layout_.pendingRelocations().modify([&](auto& relocations) { relocations.erase(tagIdentifier); });
    layout_.pendingReturnDestinations().modify([&](auto& destinations) { destinations.erase(tagIdentifier); });
}

}  // namespace vell
