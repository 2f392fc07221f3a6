/*
 * Builds the order the whole bar should have by inserting unmanaged items into an existing flat
 * order. Three passes over one builder insert saved items, then anchored ones, then those going to
 * a default place, and each pass sees what the earlier ones inserted. Since every insertion shifts
 * the positions after it, the passes ask the builder for indices and section bounds again for each
 * item. The builder keeps the order and the section map in step, and each pass skips an identifier
 * already in the order.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+TargetOrder.h"

#include <algorithm>
#include <map>

namespace vell::LayoutSolver {

namespace {

// The target order as the passes grow it.
class TargetOrderBuilder {
public:
    // The target is taken over, but the controls are held by reference and must outlive the
    // builder.
    TargetOrderBuilder(TargetOrder target, const ControlIdentifiers& controls)
        : target_(std::move(target)), controls_(controls) {}

    const std::vector<std::string>& flatOrder() const { return target_.flatOrder; }
    const ControlIdentifiers& controls() const { return controls_; }

    std::optional<std::size_t> indexOf(const std::string& identifier) const {
        const auto found = std::ranges::find(target_.flatOrder, identifier);
        if (found == target_.flatOrder.end()) return std::nullopt;
        return static_cast<std::size_t>(found - target_.flatOrder.begin());
    }
    bool holds(const std::string& identifier) const { return indexOf(identifier).has_value(); }

    std::size_t start(MenuBarSectionName section) const { return sectionStart(flatOrder(), section, controls_); }
    std::size_t end(MenuBarSectionName section) const { return sectionEnd(flatOrder(), section, controls_); }

    // The index must not exceed the size of the order. Both containers change here together, and a
    // section the map already held for the identifier is replaced.
    void insert(const std::string& identifier, std::size_t index, MenuBarSectionName section) {
        target_.flatOrder.insert(target_.flatOrder.begin() + static_cast<std::ptrdiff_t>(index), identifier);
        target_.sectionByIdentifier[identifier] = std::string(rawValue(section));
    }

    // Callable only on an rvalue, because it moves the result out and leaves the builder without
    // its contents.
    TargetOrder finish() && { return std::move(target_); }

private:
    TargetOrder target_;
    const ControlIdentifiers& controls_;
};

using Placements = std::unordered_map<std::string, UnmanagedPlacement>;

// Each unmanaged identifier whose placement is of kind `Kind`, with it, in list order.
template <class Kind>
std::vector<std::pair<std::string, Kind>> placementsOfKind(const Placements& placements,
                                                           const std::vector<std::string>& unmanaged) {
    // The pairs are copies, so the passes can insert into the builder while walking them. An
    // identifier listed twice appears twice here and is dropped later by the check for what the
    // order holds.
    std::vector<std::pair<std::string, Kind>> found;
    for (const std::string& identifier : unmanaged) {
        const auto placement = placements.find(identifier);
        if (placement == placements.end()) continue;
        if (const auto* kind = std::get_if<Kind>(&placement->second.kind)) found.emplace_back(identifier, *kind);
    }
    return found;
}

void insertSavedItems(TargetOrderBuilder& builder, const Placements& placements,
                      const std::vector<std::string>& unmanaged, const SectionOrder& savedOrder) {
    auto saved = placementsOfKind<UnmanagedPlacement::Saved>(placements, unmanaged);
    // The sort is stable, so items with the same section and saved index, as when two uids matched
    // one saved entry, are handled in list order.
    std::ranges::stable_sort(saved, {}, [](const auto& entry) {
        return std::pair(static_cast<int>(entry.second.section), entry.second.index);
    });
    for (const auto& [identifier, placement] : saved) {
        if (builder.holds(identifier)) continue;
        // Read again for each item, so that saved items inserted a moment ago serve as neighbours
        // for the next.
        const auto present = sectionMembers(builder.flatOrder(), placement.section, builder.controls());
        const LCSPlannedDestination destination =
            savedNeighbourDestination(placement.index, placement.section, savedOrder, present);
        // The section's start serves for a boundary destination and also when the neighbour is not
        // found in the flat order.
        std::size_t index = builder.start(placement.section);
        if (destination.kind != LCSPlannedDestination::Kind::sectionBoundary) {
            if (const auto anchor = builder.indexOf(destination.uid)) {
                index = destination.kind == LCSPlannedDestination::Kind::leftOfUID ? *anchor : *anchor + 1;
            }
        }
        builder.insert(identifier, index, placement.section);
    }
}

// Items anchored right of one anchor follow one another in list order.
struct RightOfAnchorRun {
    // The number of items already put right of the anchor, which is how far past it the next one
    // goes.
    std::size_t count = 0;
    // The item inserted last in the run, looked up again by name since its index may have shifted.
    std::string last;
};

void insertAnchoredItems(TargetOrderBuilder& builder, const Placements& placements,
                         const std::vector<std::string>& unmanaged) {
    using Relation = NewItemsPlacement::Relation;
    std::map<std::string, RightOfAnchorRun> runs;
    for (const auto& [identifier, placement] : placementsOfKind<UnmanagedPlacement::NewItemAnchored>(placements, unmanaged)) {
        if (builder.holds(identifier)) continue;
        const std::size_t end = builder.end(placement.section);
        const auto anchor = builder.indexOf(placement.anchorUID);
        // The saved pass has already run, so a saved item can be an anchor here, but a new item
        // inserted later cannot. Without an anchor the item goes to the section's end, not to its
        // default place.
        if (!anchor || placement.relation == Relation::sectionDefault) {
            builder.insert(identifier, end, placement.section);
            continue;
        }
        RightOfAnchorRun& run = runs[placement.anchorUID];
        const bool isRight = placement.relation == Relation::rightOfAnchor;
        // For [x, A, y], p and q right of A go to 2 and 3, giving [x, A, p, q, y]. Left of A no
        // count is needed: p goes to 1 and moves A to 2, then q goes to 2, so p still precedes q.
        std::size_t index = isRight ? *anchor + 1 + run.count : *anchor;
        // The anchor may stand in another section, so the index is held within the bounds of the
        // item's own. The upper bound is applied last and wins should the two conflict.
        index = std::min(std::max(index, builder.start(placement.section)), end);
        if (isRight && run.count > 0) {
            // Once an item was moved to the section's start, the count no longer leads past it.
            // With A at 0 and the start at 3, p goes to 3; q would get 2, raised to 3, in front of
            // p, so it is pushed to 4.
            if (const auto previous = builder.indexOf(run.last)) index = std::min(std::max(index, *previous + 1), end);
        }
        builder.insert(identifier, index, placement.section);
        if (isRight) run = {run.count + 1, identifier};
    }
}

void insertDefaultItems(TargetOrderBuilder& builder, const Placements& placements,
                        const std::vector<std::string>& unmanaged) {
    std::map<MenuBarSectionName, std::size_t> insertedBySection;
    for (const auto& [identifier, placement] : placementsOfKind<UnmanagedPlacement::NewItemDefault>(placements, unmanaged)) {
        if (builder.holds(identifier)) continue;
        const MenuBarSectionName section = placement.section;
        std::size_t index = defaultInsertionIndex(builder.flatOrder(), section, builder.controls());
        // Only where the default place is a section's left end do later items need moving past earlier ones.
        const bool followsEarlier = section == MenuBarSectionName::visible ||
                                    (section == MenuBarSectionName::hidden && builder.controls().alwaysHidden);
        // Counted per section and only for items really inserted, so a skipped identifier leaves
        // no gap. When the default index stays at 4, three items go to 4, 5 and 6.
        std::size_t& inserted = insertedBySection[section];
        if (followsEarlier) index += inserted;
        builder.insert(identifier, index, section);
        ++inserted;
    }
}

}  // namespace

LCSPlannedDestination savedNeighbourDestination(int index, MenuBarSectionName section, const SectionOrder& savedOrder,
                                                const std::unordered_set<std::string>& present) {
    // Gives the reference below something that outlives the expression when the section has no
    // saved list, without copying the list when there is one.
    static const std::vector<std::string> noSavedOrder;
    const auto list = savedOrder.find(std::string(rawValue(section)));
    const std::vector<std::string>& saved = list == savedOrder.end() ? noSavedOrder : list->second;
    const auto length = std::ssize(saved);
    // The search starts after the item's own entry; a negative index starts it at 0. With saved
    // [a, b, c, d], index 1 and present {a, d}, c is passed over and the item goes left of d.
    for (auto k = std::max<std::ptrdiff_t>(index + 1, 0); k < length; ++k) {
        if (present.contains(saved[static_cast<std::size_t>(k)])) {
            return LCSPlannedDestination::leftOfUID(saved[static_cast<std::size_t>(k)]);
        }
    }
    if (saved.empty() || index <= 0) return LCSPlannedDestination::sectionBoundary(section);
    // Signed arithmetic lets the loop end below 0, and the minimum keeps an index past the list's
    // end within it. With only a present in the example above, the item goes right of a.
    for (auto k = std::min<std::ptrdiff_t>(length, index) - 1; k >= 0; --k) {
        if (present.contains(saved[static_cast<std::size_t>(k)])) {
            return LCSPlannedDestination::rightOfUID(saved[static_cast<std::size_t>(k)]);
        }
    }
    return LCSPlannedDestination::sectionBoundary(section);
}

TargetOrder resolveTargetOrder(const std::unordered_map<std::string, UnmanagedPlacement>& placements,
                               const std::vector<std::string>& unmanaged, std::vector<std::string> flatOrder,
                               SectionByUID sectionByIdentifier, const SectionOrder& savedOrder,
                               const ControlIdentifiers& controls) {
    TargetOrderBuilder builder({std::move(flatOrder), std::move(sectionByIdentifier)}, controls);
    // The order of the passes matters: anchored items need saved ones in place to find them as
    // anchors, and default places are computed against the order both have grown.
    insertSavedItems(builder, placements, unmanaged, savedOrder);
    insertAnchoredItems(builder, placements, unmanaged);
    insertDefaultItems(builder, placements, unmanaged);
    return std::move(builder).finish();
}

}  // namespace vell::LayoutSolver
