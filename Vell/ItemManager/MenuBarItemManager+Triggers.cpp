/*
 * Tracks which items triggers control and moves an item to a section when a trigger asks for it.
 * Identifiers are compared exactly first and then by a shared base form, so a controlled item can
 * still be recognised after its full identifier changes. An identifier that leaves control becomes
 * a restoration shield if the saved order has a place for it, and a cache pass follows after a
 * delay. Moves are planned from a fresh reading of the items and end in one result, which
 * separates cases worth trying later from impossible ones.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/ItemManager/Cache/CacheContext.h"
#include "Vell/ItemManager/EventError.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Placements.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

// Long enough for a trigger's release to settle before a pass publishes what it left.
constexpr Duration kTriggerReleaseRecacheDelay = std::chrono::milliseconds(6000);
// Caps the list in the log line; control items are skipped before they can use up the count.
constexpr std::size_t kListedUnmatchedItems = 12;

// The base forms and the tag identifiers of the items.
std::pair<std::unordered_set<std::string>, std::set<std::string>> triggerBaseAndItemSets(
    std::span<const MenuBarItem> items) {
    std::unordered_set<std::string> bases;
    std::set<std::string> identifiers;
    for (const MenuBarItem& item : items) {
        bases.insert(item.tag.baseTagIdentifier());
        identifiers.insert(item.tag.tagIdentifier());
    }
    return {std::move(bases), std::move(identifiers)};
}

// The items a reading names that are not control items, as a failed lookup lists them.
std::string unmatchedItemList(const std::vector<MenuBarItem>& candidates) {
    std::vector<std::string> entries;
    for (const MenuBarItem& item : candidates) {
        if (entries.size() == kListedUnmatchedItems) break;
        if (item.tag.isControlItem()) continue;
        entries.push_back("\"" + item.logDescription() + "\"");
    }
    return fmt::format("[{}]", fmt::join(entries, ", "));
}

// A move that gave way to the person's input or to a newer move, and may be made later.
bool isDeferringMoveError(const std::exception_ptr& failure) {
    // Rethrowing is how the type behind an exception_ptr is recovered, so the pointer must not be
    // null. Anything other than an EventError counts as a real failure.
    try {
        std::rethrow_exception(failure);
    } catch (const EventError& error) {
        return error.kind() == EventError::Kind::inputPauseTimedOut || error.kind() == EventError::Kind::moveSuperseded;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Finds which of the given identifiers stands for the same item as identifier. An exact hit wins
// at once; otherwise both must share a base form and the pairing must be unambiguous, so the
// result holds one identifier or none. If a1 and a2 both reduce to base a, identifiers holds only
// a2 and one live item has base a, then a1 yields a2.
std::set<std::string> MenuBarItemManager::triggerMatches(const std::string& identifier,
                                                         const std::set<std::string>& identifiers,
                                                         const std::unordered_set<std::string>& baseIdentifiers,
                                                         const std::set<std::string>& itemIdentifiers) {
    if (identifiers.contains(identifier)) return {identifier};
    const auto base = MenuBarItemTag::baseIdentifier(identifier, baseIdentifiers);
    if (!base) return {};
    const auto sharesBase = [&](const std::string& other) {
        return MenuBarItemTag::baseIdentifier(other, baseIdentifiers) == base;
    };
    // Two live items of one base, or none at all, make the base useless for telling items apart,
    // so nothing matches. An empty itemIdentifiers skips this check instead of failing it.
    if (!itemIdentifiers.empty() && std::ranges::count_if(itemIdentifiers, sharesBase) != 1) return {};
    std::set<std::string> sharing;
    std::ranges::copy_if(identifiers, std::inserter(sharing, sharing.end()), sharesBase);
    // Two candidates of the same base are just as ambiguous and give an empty set, not an
    // arbitrary pick.
    return sharing.size() == 1 ? sharing : std::set<std::string>();
}

SectionOrder MenuBarItemManager::savedOrderRespectingTriggers(const SectionOrder& order,
                                                              const std::set<std::string>& controlled,
                                                              const std::unordered_set<std::string>& baseIdentifiers,
                                                              const std::set<std::string>& itemIdentifiers) {
    if (controlled.empty()) return order;
    SectionOrder kept;
    for (const auto& [key, identifiers] : order) {
        // The key is created before filtering, so a section whose entries all drop out stays in
        // the result with an empty list.
        auto& list = kept[key];
        std::ranges::copy_if(identifiers, std::back_inserter(list), [&](const std::string& identifier) {
            return triggerMatches(identifier, controlled, baseIdentifiers, itemIdentifiers).empty();
        });
    }
    return kept;
}

// Replaces the controlled set and works out what the change releases. With A and B controlled
// before and B and C now, A is leaving. If C matches A by base, it is the same item under a new
// identifier and nothing is released; otherwise A is released and, given a saved position,
// shielded.
void MenuBarItemManager::updateTriggerControlledItems(const std::set<std::string>& identifiers) {
    if (identifiers == triggerControlledItemIdentifiers.get()) return;
    std::vector<MenuBarItem> items;
    for (const MenuBarSectionName section :
         {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        const auto& sectionItems = itemCache.get().items(section);
        items.insert(items.end(), sectionItems.begin(), sectionItems.end());
    }
    const auto [bases, itemIdentifiers] = triggerBaseAndItemSets(items);

    std::set<std::string> leaving;
    std::ranges::set_difference(triggerControlledItemIdentifiers.get(), identifiers,
                                std::inserter(leaving, leaving.end()));
    std::set<std::string> released = leaving;
    std::set<std::string> reacquired;
    // A match in leaving means the item is still controlled under another identifier; a match
    // among the shields means a trigger has taken the item back, so its shield has to go.
    for (const std::string& controlled : identifiers) {
        for (const std::string& match : triggerMatches(controlled, leaving, bases, itemIdentifiers)) released.erase(match);
        reacquired.merge(triggerMatches(controlled, triggerLayoutRestorationItemIdentifiers.get(), bases, itemIdentifiers));
    }
    // Without a saved position there is no place to restore, so such an identifier gets no shield.
    std::set<std::string> restorable;
    std::ranges::copy_if(released, std::inserter(restorable, restorable.end()), [&](const std::string& identifier) {
        return LayoutSolver::savedPosition(identifier, savedSectionOrder.get()).has_value();
    });

    triggerControlledItemIdentifiers.set(identifiers);
    // Old shields are erased before new ones go in, so an identifier released by this update ends
    // up shielded even if it is also in reacquired.
    triggerLayoutRestorationItemIdentifiers.modify([&](std::set<std::string>& shields) {
        for (const std::string& identifier : reacquired) shields.erase(identifier);
    });
    triggerLayoutRestorationItemIdentifiers.modify(
        [&](std::set<std::string>& shields) { shields.insert(restorable.begin(), restorable.end()); });
    log_.debug("Updated trigger-controlled item set: active=" + std::to_string(identifiers.size()) +
               ", released=" + std::to_string(released.size()) + ", restorable=" + std::to_string(restorable.size()) +
               ", pendingRestore=" + std::to_string(triggerLayoutRestorationItemIdentifiers.get().size()));
    if (!released.empty()) {
        triggerReleaseRecacheTask.set(startTask(RunLoop::main(), triggerReleaseRecache(alive_, *this)));
    }
}

// Takes the manager by reference with a weak pointer beside it, because the manager may be
// destroyed during the sleep. After the sleep the reference must not be used until alive has been
// checked.
Task<void> MenuBarItemManager::triggerReleaseRecache(std::weak_ptr<const bool> alive, MenuBarItemManager& manager) {
    auto pausing = sleepUnlessCancelled(kTriggerReleaseRecacheDelay);
    co_await std::move(pausing);
    if (isTaskCancelled() || alive.expired()) co_return;
    auto passing =
        manager.cacheItemsRegardless(std::nullopt, CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true});
    co_await std::move(passing);
}

std::set<std::string> MenuBarItemManager::identifiersUnderTriggerControl(const std::vector<std::string>& identifiers,
                                                                         std::span<const MenuBarItem> items) const {
    // Shields are included, so an item that a trigger has released still counts as under its
    // control until the shield is cleared.
    std::set<std::string> decided = triggerControlledItemIdentifiers.get();
    decided.insert(triggerLayoutRestorationItemIdentifiers.get().begin(),
                   triggerLayoutRestorationItemIdentifiers.get().end());
    if (decided.empty()) return {};
    const auto [bases, itemIdentifiers] = triggerBaseAndItemSets(items);
    std::set<std::string> under;
    std::ranges::copy_if(identifiers, std::inserter(under, under.end()), [&](const std::string& identifier) {
        return !triggerMatches(identifier, decided, bases, itemIdentifiers).empty();
    });
    return under;
}

// Plans and makes one move for a trigger. The result deferred marks conditions that may pass, such
// as a bulk layout operation, missing control items or a superseded move; unavailable marks an
// item that is not found or cannot be moved or hidden, or a manager without its collaborators;
// failed is left for other errors.
Task<MenuBarItemManager::TriggerMoveResult> MenuBarItemManager::moveItemForTrigger(std::string identifier,
                                                                                    MenuBarSectionName section,
                                                                                    MoveOptions options) {
    const auto started = collaborators.get();
    if (!started) co_return TriggerMoveResult::unavailable;
    if (isResettingLayout.get() || isRestoringItemOrder.get() || profileApplyState_->isApplyingProfileLayout() ||
        isBulkApplyInProgress.get()) {
        log_.debug("moveItem(trigger): deferring " + identifier + " while a bulk layout operation is active");
        co_return TriggerMoveResult::deferred;
    }
    if (options.shouldProceed && !options.shouldProceed()) co_return TriggerMoveResult::deferred;

    std::vector<MenuBarItem> candidates =
        co_await reader_.currentItems(std::nullopt, MenuBarWindowListOption::activeSpace, true);
    std::erase_if(candidates, [](const MenuBarItem& item) { return item.tag.title == MenuBarItemTag::systemCloneTitle; });
    // Only an exact identifier counts here, without the fallback to the base form, and the first
    // hit wins.
    const auto found = std::ranges::find(candidates, identifier,
                                         [](const MenuBarItem& item) { return item.tag.tagIdentifier(); });
    if (found == candidates.end()) {
        log_.debug("moveItem(trigger): no item matches identifier " + identifier +
                   ". Available non-control items: " + unmatchedItemList(candidates));
        co_return TriggerMoveResult::unavailable;
    }
    const MenuBarItem target = *found;
    if (!target.isMovableWithResolvedSource()) {
        log_.debug("moveItem(trigger): " + target.logDescription() + " is not movable");
        co_return TriggerMoveResult::unavailable;
    }
    const bool mayBeHidden = target.tag.canBeHidden() && !target.isResolvedControlCenterGenericItem();
    if (section != MenuBarSectionName::visible && !mayBeHidden) {
        log_.debug("moveItem(trigger): " + target.logDescription() + " cannot be hidden");
        co_return TriggerMoveResult::unavailable;
    }

    std::vector<MenuBarItem> pairItems = candidates;
    const auto controlItems = ControlItemPair::identify(reader_, pairItems, controlItemWindowID(MenuBarSectionName::hidden),
                                                        controlItemWindowID(MenuBarSectionName::alwaysHidden));
    if (!controlItems) {
        log_.warning("moveItem(trigger): missing control items; cannot move " + target.logDescription());
        co_return TriggerMoveResult::deferred;
    }
    MenuBarSectionName resolved = section;
    // Without a usable always-hidden section the request falls back to hidden, where the item may
    // already be and then needs no move.
    if (section == MenuBarSectionName::alwaysHidden &&
        (!controlItems->alwaysHidden || !advanced_.enableAlwaysHiddenSection.get())) {
        resolved = MenuBarSectionName::hidden;
    }
    const std::optional<DisplayID> displayID = reader_.bridging().getActiveMenuBarDisplayID();
    const MenuBarSectionName current = CacheContext(*controlItems, displayID, reader_.bridging()).section(target);
    if (current == resolved) {
        log_.info("moveItem(trigger): already in " + std::string(logString(resolved)) + ", skipping " +
                  target.logDescription());
        co_return TriggerMoveResult::alreadyInSection;
    }
    // From left to right the bar holds always-hidden items, their control item, hidden items, the
    // hidden control item and visible items. A move to hidden therefore aims just left of the
    // hidden control item, and a move to visible just right of it.
    const MoveDestination destination =
        resolved == MenuBarSectionName::visible ? MoveDestination::rightOfItem(controlItems->hidden)
        : resolved == MenuBarSectionName::alwaysHidden && controlItems->alwaysHidden
            ? MoveDestination::leftOfItem(*controlItems->alwaysHidden)
            : MoveDestination::leftOfItem(controlItems->hidden);
    log_.info("moveItem(trigger): planning move tagIdentifier=" + identifier +
              " currentSection=" + std::string(logString(current)) + " requestedSection=" +
              std::string(logString(section)) + " resolvedSection=" + std::string(logString(resolved)) +
              " destination=" + destination.logString() + " target=" + target.logDescription());

    // Read before options is moved into the call below. A required pause of zero is taken as leave
    // to move without waiting for input.
    const bool skipInputPause = options.requiredInputPause == Duration::zero();
    std::exception_ptr failure;
    try {
        auto moving = move(target, destination, displayID, skipInputPause, std::move(options));
        co_await std::move(moving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        log_.info("moveItem(trigger): moved " + target.logDescription() + " to " + std::string(logString(resolved)));
        co_return TriggerMoveResult::moved;
    }
    if (isDeferringMoveError(failure)) {
        log_.debug("moveItem(trigger): deferred stale or input-busy move for " + target.logDescription());
        co_return TriggerMoveResult::deferred;
    }
    log_.error("moveItem(trigger): failed to move to " + std::string(logString(resolved)) + " via " +
               destination.logString() + ": " + target.logDescription() + "; error=" + errorDescription(failure));
    co_return TriggerMoveResult::failed;
}

}  // namespace vell
