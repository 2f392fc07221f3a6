/*
 * Handles items that turn up where they should not stay, with at most one move requested per call.
 * Guards come first; then the current sections, the last published cache, the saved order and the
 * known identifiers go to the solver, whose single decision is carried out here: put back the own
 * icon, bring a system item to the visible section, place a new item, or do nothing. The known
 * identifiers link the passes, since an item marked there is no longer new to later ones.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Cache/CacheContext.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Leftmost.h"
#include "Vell/Items/MenuBarItemReader.h"

namespace vell {

namespace {

using LeftmostMove = LayoutSolver::LeftmostMove;

std::unordered_set<MenuBarItemTag> tagsOf(const std::vector<MenuBarItem>& items) {
    std::unordered_set<MenuBarItemTag> tags;
    for (const MenuBarItem& item : items) tags.insert(item.tag);
    return tags;
}

}  // namespace

// Answers false when it requests no move, and otherwise whatever the move reports. The arguments
// are taken by value, so they live in the coroutine's frame while it is suspended.
Task<std::optional<bool>> MenuBarItemManager::relocateNewLeftmostItems(std::vector<MenuBarItem> items,
                                                                        ControlItemPair controlItems,
                                                                        std::vector<WindowID> previousWindowIDs,
                                                                        std::set<WindowID> recentWindowIDs,
                                                                        std::function<bool()> moveGate) {
    if (!collaborators.get()) co_return false;
    // Returns before the suppression flag is looked at, so a pass with provisional dividers does
    // not use it up.
    if (!controlItems.isAuthoritative()) {
        log_.debug("relocateNewLeftmostItems: skipping for provisional AX-frame correlation");
        co_return false;
    }
    // Works once: the first pass to get this far accepts the items as they stand and clears the
    // flag. clearPersistedLayout sets it, so that a reset does not make the whole bar look new.
    if (suppressNextNewLeftmostItemRelocation.get()) {
        markItemsKnown(items);
        suppressNextNewLeftmostItemRelocation.set(false);
        co_return false;
    }
    const Rect hiddenFrame = controlItems.hidden.currentBounds(reader_.bridging());
    if (isInStartupSettling.get()) {
        // While the bar settles nothing is new; only the own icon is put back.
        markItemsKnown(items);
        const auto icon = LayoutSolver::vellIconLeftOfHiddenSection(items, hiddenFrame);
        if (!icon) co_return false;
        co_return co_await relocateVellIcon(*icon, controlItems.hidden, std::move(moveGate));
    }
    const LeftmostMove plan = planLeftmostMove(items, controlItems, hiddenFrame, std::move(previousWindowIDs),
                                               std::move(recentWindowIDs));
    // The pointers taken from the decision here and below point into the plan, a local of this
    // coroutine, so they stay valid across the awaits.
    if (const auto* icon = std::get_if<LeftmostMove::VellIcon>(&plan.decision)) {
        co_return co_await relocateVellIcon(icon->item, controlItems.hidden, std::move(moveGate));
    }
    if (const auto* system = std::get_if<LeftmostMove::SystemItem>(&plan.decision)) {
        const std::string description = system->item.logDescription();
        log_.info("Relocating non-hideable system item " + description + " to visible section");
        // The item is copied out of the plan. Right of the hidden divider is the visible section,
        // which is also the section the request expects.
        AutomaticMove request{
            .item = system->item,
            .destination = MoveDestination::rightOfItem(controlItems.hidden),
            .gate = std::move(moveGate),
            .staleLine = "Skipping stale system-item relocation for " + description,
            .failureLine = "Failed to relocate system item " + description + ": ",
            .expectedSection = MenuBarSectionName::visible,
            .requester = "the section layout",
        };
        co_return co_await moveAutomatically(std::move(request));
    }
    if (const auto* fresh = std::get_if<LeftmostMove::NewHideableItem>(&plan.decision)) {
        co_return co_await relocateNewItem(fresh->item, fresh->identifierToMark, controlItems, items,
                                           std::move(moveGate));
    }
    // Noop is the one alternative left. A new kind of decision needs its own branch above, or
    // std::get throws here.
    switch (std::get<LeftmostMove::Noop>(plan.decision).reason) {
        case LeftmostMove::NoopReason::unresolvedSourcePID:
            log_.debug("relocateNewLeftmostItems: skipping, hideable items have unresolved sourcePIDs");
            break;
        case LeftmostMove::NoopReason::alreadyInTarget:
            log_.debug("relocateNewLeftmostItems: candidate already in " + std::string(logString(newItemsSection())) +
                       ", skipping");
            break;
        case LeftmostMove::NoopReason::noLeftmostItems:
        case LeftmostMove::NoopReason::noNewCandidate:
            break;
    }
    co_return false;
}

// Gives the solver two views to compare: the section of each window now, from the current
// dividers, and the tags that were hidden or always-hidden in the cache. It changes no state
// itself.
LayoutSolver::LeftmostMove MenuBarItemManager::planLeftmostMove(const std::vector<MenuBarItem>& items,
                                                                const ControlItemPair& controlItems,
                                                                const Rect& hiddenFrame,
                                                                std::vector<WindowID> previousWindowIDs,
                                                                std::set<WindowID> recentWindowIDs) const {
    // The sections as the last published pass saw them.
    const ItemCache& previous = itemCache.get();
    const CacheContext context(controlItems, reader_.bridging().getActiveMenuBarDisplayID(), reader_.bridging());
    LayoutSolver::LeftmostObservation observation{hiddenFrame, {}, std::move(previousWindowIDs),
                                                  std::move(recentWindowIDs)};
    // Keyed by window, not by tag, so two items with equal tags keep separate sections.
    for (const MenuBarItem& item : items) {
        observation.sectionByWindowID[item.windowID] = context.section(item);
    }
    return LayoutSolver::planLeftmostMove(items, observation, savedSectionOrder.get(), knownItemIdentifiers.get(),
                                          tagsOf(previous.items(MenuBarSectionName::hidden)),
                                          tagsOf(previous.items(MenuBarSectionName::alwaysHidden)), newItemsSection());
}

Task<std::optional<bool>> MenuBarItemManager::relocateNewItem(MenuBarItem item, std::string identifierToMark,
                                                              ControlItemPair controlItems,
                                                              std::vector<MenuBarItem> items,
                                                              std::function<bool()> moveGate) {
    // Known from now on, whatever becomes of the move.
    knownItemIdentifiers.modify([&](std::set<std::string>& known) { known.insert(identifierToMark); });
    // Saved before the early returns below, so a spacer or an item without bounds is remembered as
    // well.
    layout_->saveKnownItemIdentifiers();
    // Own spacers are marked known but stay where they are.
    if (isOwnSpacer(item)) {
        log_.info("Skipping new-item relocation for Vell spacer " + item.logDescription());
        co_return false;
    }
    // The destination and the expected section both follow from newItemsSection, with no
    // suspension between the two calls, so they agree on the section.
    const MoveDestination destination = newItemsDestination(controlItems, items);
    const MenuBarSectionName section = newItemsSection();
    log_.info("Relocating new item " + item.logDescription() + " to " + std::string(logString(section)));
    // A window that reports no rectangle has no position to move from. Its identifier is already
    // marked, so this skip does not leave it counted as unknown.
    if (!reader_.bridging().cgsGetScreenRectForWindow(item.windowID)) {
        log_.warning("Skipping relocation for " + item.logDescription() + "; no valid bounds, likely transient");
        co_return false;
    }
    // Taken before the request is built: its fields are initialised in order and the item is moved
    // into the first, so the log lines after it could no longer read the description from the
    // item.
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
    co_return co_await moveAutomatically(std::move(request));
}

// Marks every item that is not a divider and whose owner is known, and writes the set.
void MenuBarItemManager::markItemsKnown(const std::vector<MenuBarItem>& items) {
    // An item without a source process is left out, so it can still count as new once its owner is
    // resolved. Given a divider, an item without an owner and one with an owner, just the last is
    // added. Marking an item twice changes nothing, as the identifiers form a set.
    knownItemIdentifiers.modify([&](std::set<std::string>& known) {
        for (const MenuBarItem& item : items) {
            if (!item.tag.isControlItem() && item.sourcePID) known.insert(item.tag.baseTagIdentifier());
        }
    });
    layout_->saveKnownItemIdentifiers();
}

}  // namespace vell
