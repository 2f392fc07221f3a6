/*
 * Decides in each pass whether one item at the left of the bar should be moved, and starts at most
 * one move. relocateNewLeftmostItems first handles the states in which nothing counts as new, then
 * asks planLeftmostMove for a decision and hands the move to the control item maintenance, whose
 * result it passes on; it returns false when it starts no move. The set of known identifiers in
 * the layout store is what separates new items from old ones between passes. The suppression flag
 * is shared with the owner and lasts until a pass uses it up or it is lifted.
 */
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Common/AutomaticMove.h"
#include "Vell/ItemManager/Common/LayoutSolver+LeftOfHiddenDivider.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/NewItemsPlacer.h"

namespace vell {

namespace {

using LeftmostMove = LayoutSolver::LeftmostMove;

std::unordered_set<MenuBarItemTag> tagsOf(const std::vector<MenuBarItem>& items) {
    std::unordered_set<MenuBarItemTag> tags;
    for (const MenuBarItem& item : items) tags.insert(item.tag);
    return tags;
}

}  // namespace

NewLeftmostItemRelocator::NewLeftmostItemRelocator(Dependencies dependencies)
    : store_(dependencies.store),
      log_(std::move(dependencies.log)),
      bridging_(dependencies.bridging),
      itemCache_(dependencies.itemCache),
      newItems_(dependencies.newItems),
      discovery_(dependencies.discovery),
      maintenance_(dependencies.maintenance),
      isStarted_(std::move(dependencies.isStarted)),
      isSettling_(std::move(dependencies.isSettling)) {}

void NewLeftmostItemRelocator::suppressNextRelocationIfNothingIsKnown() {
    requireMainActor();
    // With no known identifiers, as on a first run, each item would look new and could be moved
    // from where the user has it. The flag is assigned, not just raised, so this call also ends an
    // earlier suppression when something is known.
    isNextRelocationSuppressed_ = store_.knownItemIdentifiers().get().empty();
}

void NewLeftmostItemRelocator::suppressNextRelocation() {
    requireMainActor();
    isNextRelocationSuppressed_ = true;
}

void NewLeftmostItemRelocator::liftSuppression() {
    requireMainActor();
    isNextRelocationSuppressed_ = false;
}

bool NewLeftmostItemRelocator::isNextRelocationSuppressed() const {
    requireMainActor();
    return isNextRelocationSuppressed_;
}

// Parameters are taken by value because a coroutine keeps its parameters in its own frame; a
// reference could outlive the caller's object once a co_await suspends.
Task<std::optional<bool>> NewLeftmostItemRelocator::relocateNewLeftmostItems(std::vector<MenuBarItem> items,
                                                                             ControlItemPair controlItems,
                                                                             std::vector<WindowID> previousWindowIDs,
                                                                             std::set<WindowID> recentWindowIDs,
                                                                             std::function<bool()> moveGate) {
    requireMainActor();
    if (!isStarted_()) co_return false;
    // This check and the one before it return ahead of the suppression test, so a pass that cannot
    // be relied on neither uses up the flag nor marks items as known.
    if (!controlItems.isAuthoritative()) {
        log_.debug("relocateNewLeftmostItems: skipping for provisional AX-frame correlation");
        co_return false;
    }
    // Suppression covers a single pass: the items present now are recorded as known and stay where
    // they are, and the next pass can again find new ones.
    if (isNextRelocationSuppressed_) {
        markItemsKnown(items);
        isNextRelocationSuppressed_ = false;
        co_return false;
    }
    const Rect hiddenFrame = controlItems.hidden.currentBounds(bridging_);
    if (isSettling_()) {
        // While the bar settles nothing is new; only the own icon is put back.
        markItemsKnown(items);
        const auto icon = LayoutSolver::vellIconLeftOfHiddenSection(items, hiddenFrame);
        if (!icon) co_return false;
        co_return co_await maintenance_.relocateVellIcon(*icon, controlItems.hidden, std::move(moveGate));
    }
    // The plan owns its own copy of the decision and lives in the coroutine frame, so the pointers
    // that get_if returns below stay valid across the awaits.
    const LeftmostMove plan =
        planLeftmostMove(items, controlItems, hiddenFrame, std::move(previousWindowIDs), std::move(recentWindowIDs));
    if (const auto* icon = std::get_if<LeftmostMove::VellIcon>(&plan.decision)) {
        co_return co_await maintenance_.relocateVellIcon(icon->item, controlItems.hidden, std::move(moveGate));
    }
    if (const auto* system = std::get_if<LeftmostMove::SystemItem>(&plan.decision)) {
        const std::string description = system->item.logDescription();
        log_.info("Relocating non-hideable system item " + description + " to visible section");
        // The destination and the expected section must agree: right of the hidden divider is
        // where the visible section begins. A change to one needs the same change to the other.
        AutomaticMove request{
            .item = system->item,
            .destination = MoveDestination::rightOfItem(controlItems.hidden),
            .gate = std::move(moveGate),
            .staleLine = "Skipping stale system-item relocation for " + description,
            .failureLine = "Failed to relocate system item " + description + ": ",
            .expectedSection = MenuBarSectionName::visible,
            .requester = "the section layout",
        };
        co_return co_await maintenance_.moveAutomatically(std::move(request));
    }
    if (const auto* fresh = std::get_if<LeftmostMove::NewHideableItem>(&plan.decision)) {
        co_return co_await relocateNewItem(fresh->item, fresh->identifierToMark, controlItems, items,
                                           std::move(moveGate));
    }
    // Noop must be the only kind left here, because std::get throws for another one. A new kind of
    // decision therefore needs its own branch above this switch.
    switch (std::get<LeftmostMove::Noop>(plan.decision).reason) {
        case LeftmostMove::NoopReason::unresolvedSourcePID:
            log_.debug("relocateNewLeftmostItems: skipping, hideable items have unresolved sourcePIDs");
            break;
        case LeftmostMove::NoopReason::alreadyInTarget:
            log_.debug("relocateNewLeftmostItems: candidate already in " +
                       std::string(logString(newItems_.newItemsSection())) + ", skipping");
            break;
        case LeftmostMove::NoopReason::noLeftmostItems:
        case LeftmostMove::NoopReason::noNewCandidate:
            break;
    }
    co_return false;
}

LayoutSolver::LeftmostMove NewLeftmostItemRelocator::planLeftmostMove(const std::vector<MenuBarItem>& items,
                                                                      const ControlItemPair& controlItems,
                                                                      const Rect& hiddenFrame,
                                                                      std::vector<WindowID> previousWindowIDs,
                                                                      std::set<WindowID> recentWindowIDs) const {
    // The sections as the last published pass saw them.
    const ItemCache& previous = itemCache_.get();
    const CacheContext context(controlItems, bridging_.getActiveMenuBarDisplayID(), bridging_);
    LayoutSolver::LeftmostObservation observation{
        hiddenFrame, {}, std::move(previousWindowIDs), std::move(recentWindowIDs)};
    // The planner gets two views of the bar: the sections of this reading, keyed by window and
    // worked out from the current dividers, and the tags that the last published pass had in its
    // hidden and always-hidden sections. Neither replaces the other, as the cache may be older
    // than the items passed in.
    for (const MenuBarItem& item : items) {
        observation.sectionByWindowID[item.windowID] = context.section(item);
    }
    return LayoutSolver::planLeftmostMove(
        items, observation, store_.savedSectionOrder().get(), store_.knownItemIdentifiers().get(),
        tagsOf(previous.items(MenuBarSectionName::hidden)), tagsOf(previous.items(MenuBarSectionName::alwaysHidden)),
        newItems_.newItemsSection());
}

Task<std::optional<bool>> NewLeftmostItemRelocator::relocateNewItem(MenuBarItem item, std::string identifierToMark,
                                                                    ControlItemPair controlItems,
                                                                    std::vector<MenuBarItem> items,
                                                                    std::function<bool()> moveGate) {
    // Known from now on, whatever becomes of the move.
    store_.knownItemIdentifiers().modify([&](std::set<std::string>& known) { known.insert(identifierToMark); });
    // Saved before the early returns below, so an item that is skipped there is recorded as well.
    store_.saveKnownItemIdentifiers();
    // The application's own spacers are recorded like other items but left in place, so the
    // new-items placement does not apply to them.
    if (discovery_.isOwnSpacer(item)) {
        log_.info("Skipping new-item relocation for Vell spacer " + item.logDescription());
        co_return false;
    }
    // Destination and section are read with no co_await between them, so both come from the same
    // stored placement and the section expected after the move fits the destination asked for.
    const MoveDestination destination = newItems_.newItemsDestination(controlItems, items);
    const MenuBarSectionName section = newItems_.newItemsSection();
    log_.info("Relocating new item " + item.logDescription() + " to " + std::string(logString(section)));
    if (!bridging_.cgsGetScreenRectForWindow(item.windowID)) {
        log_.warning("Skipping relocation for " + item.logDescription() + "; no valid bounds, likely transient");
        co_return false;
    }
    // Taken before the item is moved into the request. Designated initializers run in order, so
    // the two log lines after the item field would otherwise describe a moved-from item.
    const std::string description = item.logDescription();
    AutomaticMove request{
        .item = std::move(item),
        .destination = destination,
        .gate = std::move(moveGate),
        .staleLine = "Skipping stale new-item relocation for " + description,
        .failureLine = "Failed to relocate " + description + ": ",
        .expectedSection = section,
        .requester = "new-item placement",
    };
    co_return co_await maintenance_.moveAutomatically(std::move(request));
}

void NewLeftmostItemRelocator::markItemsKnown(const std::vector<MenuBarItem>& items) {
    // The identifiers go in within one modify call and are saved once after it. The set absorbs
    // repeats, so items that share a base identifier leave one entry and marking a known item
    // again changes nothing.
    store_.knownItemIdentifiers().modify([&](std::set<std::string>& known) {
        for (const MenuBarItem& item : items) {
            // Control items are never recorded, and neither are items whose source process is not
            // resolved yet; those can still be marked in a later pass, once the process is known.
            if (!item.tag.isControlItem() && item.sourcePID) known.insert(item.tag.baseTagIdentifier());
        }
    });
    store_.saveKnownItemIdentifiers();
}

}  // namespace vell
