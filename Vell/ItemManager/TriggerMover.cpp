/*
 * Turns a trigger's request into at most one move, or into a result that says why none was made.
 * The coroutine first checks the owner's state, then looks the identifier up in a fresh reading,
 * checks that the item may go where it is asked to, and picks a place beside a divider found in
 * that same reading. The requested section becomes a resolved one before it is compared with the
 * current section and before the destination is chosen, so both follow the fallback. The move runs
 * through `move_`, whose exceptions become results here.
 */
#include "Vell/ItemManager/TriggerMover.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace vell {

namespace {

constexpr std::size_t kListedUnmatchedItems = 12;

// The items a reading names that are not control items, as a failed lookup lists them.
std::string unmatchedItemList(const std::vector<MenuBarItem>& candidates) {
    std::vector<std::string> entries;
    for (const MenuBarItem& item : candidates) {
        // Tests the entries listed so far, not the items read, so control items use up none of the
        // limit: 5 control items followed by 20 others still give 12 entries.
        if (entries.size() == kListedUnmatchedItems) break;
        if (item.tag.isControlItem()) continue;
        entries.push_back("\"" + item.logDescription() + "\"");
    }
    return fmt::format("[{}]", fmt::join(entries, ", "));
}

}  // namespace

TriggerMover::TriggerMover(Dependencies dependencies)
    : reader_(dependencies.reader),
      advanced_(dependencies.advanced),
      log_(std::move(dependencies.log)),
      isStarted_(std::move(dependencies.isStarted)),
      isBulkLayoutOperationUnderWay_(std::move(dependencies.isBulkLayoutOperationUnderWay)),
      controlItemWindowID_(std::move(dependencies.controlItemWindowID)),
      move_(std::move(dependencies.move)) {}

Task<TriggerMoveResult> TriggerMover::moveItemForTrigger(std::string identifier, MenuBarSectionName section,
                                                         MoveOptions options) {
    requireMainActor();
    // Comes before the bulk check, so an owner that is not started answers `unavailable` even
    // while a bulk operation runs.
    if (!isStarted_()) co_return TriggerMoveResult::unavailable;
    if (isBulkLayoutOperationUnderWay_()) {
        log_.debug("moveItem(trigger): deferring " + identifier + " while a bulk layout operation is active");
        co_return TriggerMoveResult::deferred;
    }
    // An empty `shouldProceed` counts as consent. `options` stays intact here, as the move entry
    // receives it too.
    if (options.shouldProceed && !options.shouldProceed()) co_return TriggerMoveResult::deferred;

    std::vector<MenuBarItem> candidates =
        co_await reader_.currentItems(std::nullopt, MenuBarWindowListOption::activeSpace, true);
    // Clones go before the lookup and before the dividers are identified, so neither can settle on
    // one.
    std::erase_if(candidates, [](const MenuBarItem& item) { return item.tag.title == MenuBarItemTag::systemCloneTitle; });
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
    // Matters only for the two hidden sections: an item that may not be hidden can still be moved
    // to the visible one.
    const bool mayBeHidden = target.tag.canBeHidden() && !target.isResolvedControlCenterGenericItem();
    if (section != MenuBarSectionName::visible && !mayBeHidden) {
        log_.debug("moveItem(trigger): " + target.logDescription() + " cannot be hidden");
        co_return TriggerMoveResult::unavailable;
    }

    std::vector<MenuBarItem> pairItems = candidates;
    const auto controlItems = ControlItemPair::identify(reader_, pairItems, controlItemWindowID_(MenuBarSectionName::hidden),
                                                        controlItemWindowID_(MenuBarSectionName::alwaysHidden));
    // Without the dividers there is neither a current section to compare with nor an anchor to
    // move to, so this has to come before both.
    if (!controlItems) {
        log_.warning("moveItem(trigger): missing control items; cannot move " + target.logDescription());
        co_return TriggerMoveResult::deferred;
    }
    // From here on `resolved` decides, and `section` is only logged. With the always-hidden
    // section off, a request for always-hidden resolves to hidden; an item already in hidden then
    // ends as `alreadyInSection` instead of being moved again.
    MenuBarSectionName resolved = section;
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
    // Visible lies to the right of the hidden divider and hidden to its left; always-hidden lies
    // to the left of its own divider. The test of `alwaysHidden` guards the dereference, and a
    // resolved always-hidden has already passed it above.
    const MoveDestination destination =
        resolved == MenuBarSectionName::visible ? MoveDestination::rightOfItem(controlItems->hidden)
        : resolved == MenuBarSectionName::alwaysHidden && controlItems->alwaysHidden
            ? MoveDestination::leftOfItem(*controlItems->alwaysHidden)
            : MoveDestination::leftOfItem(controlItems->hidden);
    log_.info("moveItem(trigger): planning move tagIdentifier=" + identifier +
              " currentSection=" + std::string(logString(current)) + " requestedSection=" +
              std::string(logString(section)) + " resolvedSection=" + std::string(logString(resolved)) +
              " destination=" + destination.logString() + " target=" + target.logDescription());

    // Read before `options` is moved into the call. Only a pause of exactly zero skips the wait;
    // an unset one does not.
    const bool skipInputPause = options.requiredInputPause == Duration::zero();
    std::exception_ptr failure;
    try {
        auto moving = move_(target, destination, displayID, skipInputPause, std::move(options));
        co_await std::move(moving);
    } catch (...) {
        // Kept so that the failure can be classified after the handler: a deferrable one is logged
        // at debug level and may be met in normal use, while the rest are errors.
        failure = std::current_exception();
    }
    if (!failure) {
        log_.info("moveItem(trigger): moved " + target.logDescription() + " to " + std::string(logString(resolved)));
        co_return TriggerMoveResult::moved;
    }
    if (isMoveDeferrable(failure)) {
        log_.debug("moveItem(trigger): deferred stale or input-busy move for " + target.logDescription());
        co_return TriggerMoveResult::deferred;
    }
    log_.error("moveItem(trigger): failed to move to " + std::string(logString(resolved)) + " via " +
               destination.logString() + ": " + target.logDescription() + "; error=" + errorDescription(failure));
    co_return TriggerMoveResult::failed;
}

}  // namespace vell
