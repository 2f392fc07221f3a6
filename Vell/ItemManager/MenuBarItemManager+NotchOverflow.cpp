/*
 * Moves visible items that don't fit beside the notch into the hidden section. A pass checks that
 * conditions allow it, lets the layout solver pick candidates, then defers to an active profile
 * layout, stands down, or ejects them one move at a time. The moves share a batch: callbacks in
 * the move options write to it, and the loop turns it into the result. A timestamp on the manager
 * spaces the passes out, and a set of ejected identifiers keeps it from repeating the same
 * ejections.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Screens/Screen.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/Cache/CacheContext.h"
#include "Vell/ItemManager/EventError.h"
#include "Vell/ItemManager/Layout/BatchMovePreflightState.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Leftmost.h"
#include "Vell/ItemManager/Layout/LayoutSolver+NotchEjection.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/MenuBar/MenuBarItemSpacingManager.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace vell {

namespace {

// One decision that acts per this long.
constexpr Duration kNotchRebalanceInterval = std::chrono::seconds(3);

// Keeps the order of the items, which the flat order built for the solver relies on.
std::vector<std::string> identifiersOf(const std::vector<MenuBarItem>& items) {
    std::vector<std::string> identifiers;
    for (const MenuBarItem& item : items) identifiers.push_back(item.tag.tagIdentifier());
    return identifiers;
}

// The failures a move times out or its owner does not answer with: the move transaction has counted them already.
bool isUnansweredMoveFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EventError& error) {
        return error.kind() == EventError::Kind::eventOperationTimeout ||
               error.kind() == EventError::Kind::itemResponseTimeout ||
               error.kind() == EventError::Kind::ownerUnresponsive;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Exists only once the checks in notchRebalanceGround have passed, so later steps can use the
// screen and notch without testing them again.
struct MenuBarItemManager::NotchRebalanceGround {
    Screen screen;
    Rect notch;
};

struct MenuBarItemManager::NotchEjectionCandidates {
    std::vector<std::string> identifiers;
    std::string budgetSummary;
};

// Shared by the moves of one rebalance and their begin checks and finish records.
struct MenuBarItemManager::NotchEjectionBatch {
    BatchMovePreflightState preflight;
    // May be empty, in which case the reading counts as current.
    std::function<bool()> isStillCurrent;
    bool anyEjected = false;
    bool anyMoveStarted = false;
    bool failedAfterStart = false;

    // A failure outweighs earlier successes: with two items ejected and a third failing, the
    // result is interrupted, not moved. If no move got past its begin check, the result is noMove.
    MoveResult outcome() const {
        if (failedAfterStart) return MoveResult::interrupted;
        if (anyEjected) return MoveResult::moved;
        return anyMoveStarted ? MoveResult::interrupted : MoveResult::noMove;
    }
};

Task<MoveResult> MenuBarItemManager::rebalanceNotchOverflow(std::vector<MenuBarItem> items,
                                                            ControlItemPair controlItems,
                                                            std::function<bool()> isStillCurrent) {
    const auto ground = notchRebalanceGround(items, controlItems);
    if (!ground) co_return MoveResult::noMove;
    NotchEjectionCandidates candidates = notchEjectionCandidates(items, controlItems, *ground);
    if (candidates.identifiers.empty()) co_return MoveResult::noMove;
    const std::string count = std::to_string(candidates.identifiers.size());
    if (activeProfileLayout.get()) {
        // Deferring to the profile is stamped too, so the resort isn't scheduled again on each
        // pass within the interval.
        lastNotchRebalanceTimestamp.set(ContinuousClock::now());
        log_.info("Notch overflow rebalance: deferring " + count + " item(s) to the profile apply");
        scheduleProfileResort();
        co_return MoveResult::noMove;
    }
    const std::set<std::string>& ejected = notchOverflowEjectedUIDs.get();
    // One candidate not ejected before is enough to go on, and then the whole list is tried,
    // including those ejected earlier. Standing down sets no timestamp, so the next pass isn't
    // held back by it.
    if (std::ranges::all_of(candidates.identifiers, [&](const std::string& id) { return ejected.contains(id); })) {
        log_.debug("Notch overflow rebalance: standing down; all " + count + " candidate(s) were already ejected once");
        co_return MoveResult::noMove;
    }
    // Stamped before the first move, so the interval runs from the decision and not from the end
    // of the moves.
    lastNotchRebalanceTimestamp.set(ContinuousClock::now());
    log_.info("Notch overflow rebalance: ejecting " + count + " item(s) to hidden; " + candidates.budgetSummary);
    co_return co_await ejectPastNotch(std::move(candidates.identifiers), std::move(items), controlItems.hidden,
                                      std::move(isStillCurrent));
}

std::optional<MenuBarItemManager::NotchRebalanceGround> MenuBarItemManager::notchRebalanceGround(
    std::span<const MenuBarItem> items, const ControlItemPair& controlItems) {
    if (!mayRebalanceNotchOverflow(controlItems)) return std::nullopt;
    const auto screen = ScreenGeometry::screenWithActiveMenuBar();
    // Goes on only when the active menu bar is on the main display.
    if (!screen || ScreenGeometry::displayID(*screen) != platform_.windowServer().mainDisplayID()) return std::nullopt;
    const auto notch = ScreenGeometry::frameOfNotch(*screen);
    if (!notch) return std::nullopt;
    // Items right of the hidden divider on two displays are no one display's overflow.
    const double hiddenMinX = controlItems.hidden.bounds.minX();
    const auto midPoint = [](const Rect& frame) { return Point{frame.midX(), frame.midY()}; };
    std::vector<Point> points{midPoint(controlItems.hidden.bounds)};
    for (const MenuBarItem& item : items) {
        // Left edges are compared, so an item that starts exactly at the divider's left edge is
        // included, and items further left don't affect the display check.
        if (item.bounds.minX() >= hiddenMinX) points.push_back(midPoint(item.bounds));
    }
    if (LayoutSolver::spansMultipleDisplays(points, LayoutSolver::displayBoundsOfAllScreens(platform_))) {
        return std::nullopt;
    }
    // This only reads the timestamp; the caller sets it once it decides to act, so a pass that
    // finds no candidates doesn't use up the interval.
    if (isNotchRebalanceRateLimited()) return std::nullopt;
    return NotchRebalanceGround{*screen, *notch};
}

bool MenuBarItemManager::mayRebalanceNotchOverflow(const ControlItemPair& controlItems) {
    // Without started collaborators there is no rebalance, whatever the setting says.
    const Collaborators* const started = collaborators.get().get();
    if (!started || !advanced_.enableMenuBarItemOverflow.get()) return false;
    if (!controlItems.isAuthoritative()) {
        log_.debug("Notch overflow rebalance: skipping for provisional AX-frame correlation");
        return false;
    }
    if (isApplyingProfileLayout.get() || isRestoringItemOrder.get() || isInStartupSettling.get() ||
        isBulkApplyInProgress.get()) {
        return false;
    }
    // Waits while items are temporarily shown, since those stand outside their usual section for
    // the moment.
    if (!temporaryShows_->shownItems().empty()) return false;
    return areAutomaticMovesAllowed("Notch overflow rebalance", true);
}

bool MenuBarItemManager::isNotchRebalanceRateLimited() const {
    const auto last = lastNotchRebalanceTimestamp.get();
    // With no timestamp yet there is no limit. After a decision at 10 s, a pass at 12.9 s is held
    // back and one at 13 s may run.
    return last && ContinuousClock::now() - *last < kNotchRebalanceInterval;
}

MenuBarItemManager::NotchEjectionCandidates MenuBarItemManager::notchEjectionCandidates(
    std::span<const MenuBarItem> items, const ControlItemPair& controlItems, const NotchRebalanceGround& ground) const {
    const CacheContext context(controlItems, reader_.bridging().getActiveMenuBarDisplayID(), reader_.bridging());
    std::map<MenuBarSectionName, std::vector<MenuBarItem>> sections;
    for (const MenuBarItem& item : items) {
        // Control items are kept out of the sections because the dividers are placed into the flat
        // order by hand below.
        if (isOverflowManageable(item) && !item.tag.isControlItem()) sections[context.section(item)].push_back(item);
    }
    for (auto& [section, members] : sections) LayoutSolver::sortItemsLeftToRight(members);

    // Indexing the map creates an empty list for a section without items, so an empty section
    // needs no special case.
    const std::vector<std::string> visible = identifiersOf(sections[MenuBarSectionName::visible]);
    // The flat order runs visible items, hidden divider, hidden items, then the always-hidden
    // divider and its items if there is one. With A and B visible and C hidden it reads A, B,
    // divider, C.
    std::vector<std::string> flatOrder = visible;
    flatOrder.push_back(controlItems.hidden.tag.tagIdentifier());
    std::ranges::copy(identifiersOf(sections[MenuBarSectionName::hidden]), std::back_inserter(flatOrder));
    if (controlItems.alwaysHidden) {
        flatOrder.push_back(controlItems.alwaysHidden->tag.tagIdentifier());
        std::ranges::copy(identifiersOf(sections[MenuBarSectionName::alwaysHidden]), std::back_inserter(flatOrder));
    }

    const NotchOverflowBudget budget = measureNotchOverflowBudget(
        items, ground.screen, spacing_.offset, ground.notch);
    double availableWidth = budget.availableWidth;
    const MenuBarItem* icon = MenuBarItem::first(MenuBarItemTag::visibleControlItem(), items);
    // The icon takes up room only if it lies wholly between the notch's right edge and the right
    // boundary. With 300 points available and an icon 24 wide, 276 remain for the other items.
    if (icon && icon->bounds.minX() >= ground.notch.maxX() && icon->bounds.maxX() <= budget.rightBoundary) {
        availableWidth -= icon->bounds.width();
    }
    std::unordered_map<std::string, double> widths;
    for (const MenuBarItem& item : items) {
        const std::string identifier = item.tag.tagIdentifier();
        // Only visible items get a width. If two items share an identifier, the later one's width
        // replaces the earlier one's.
        if (std::ranges::find(visible, identifier) != visible.end()) widths[identifier] = item.bounds.width();
    }
    const std::optional<std::string> iconIdentifier =
        icon ? std::optional(icon->tag.tagIdentifier()) : std::nullopt;
    std::vector<std::string> preferred;
    // The icon is kept out of the preferred list and handed to the solver among the control
    // identifiers instead.
    std::ranges::copy_if(visible, std::back_inserter(preferred),
                         [&](const std::string& identifier) { return identifier != iconIdentifier; });
    const LayoutSolver::ControlIdentifiers controls{
        iconIdentifier, controlItems.hidden.tag.tagIdentifier(),
        controlItems.alwaysHidden ? std::optional(controlItems.alwaysHidden->tag.tagIdentifier()) : std::nullopt};
    LayoutSolver::NotchEjectionPlan plan =
        LayoutSolver::planNotchEjection(flatOrder, preferred, controls, {}, widths, availableWidth);
    return {std::move(plan.ejected), budget.summary};
}

Task<MoveResult> MenuBarItemManager::ejectPastNotch(std::vector<std::string> candidates,
                                                    std::vector<MenuBarItem> items, MenuBarItem hiddenControlItem,
                                                    std::function<bool()> isStillCurrent) {
    // Shared ownership keeps the batch alive for the callbacks stored in each move's options.
    auto batch = std::make_shared<NotchEjectionBatch>();
    batch->isStillCurrent = std::move(isStillCurrent);
    for (const std::string& identifier : candidates) {
        const auto found = std::ranges::find_if(
            items, [&](const MenuBarItem& item) { return item.tag.tagIdentifier() == identifier; });
        // A candidate with no matching item in this reading is skipped without affecting the
        // result.
        if (found == items.end()) continue;
        // Skipping an item in backoff doesn't end the batch, so the remaining candidates still get
        // their turn.
        if (failureLedger->isBackingOff(identifier, ContinuousClock::now())) {
            log_.debug("Notch overflow rebalance: " + identifier + " under move-failure backoff, skipping");
            continue;
        }
        const bool isSuperseded = co_await ejectItemPastNotch(*found, hiddenControlItem, batch);
        // A superseded move ends the whole batch, as the positions it was planned from may no
        // longer hold. Earlier moves in the batch make that interrupted; if none began, nothing
        // was touched and it is noMove.
        if (isSuperseded) co_return batch->anyMoveStarted ? MoveResult::interrupted : MoveResult::noMove;
    }
    co_return batch->outcome();
}

// Returns true only when the move was superseded and the batch must stop. Success and ordinary
// failure both return false, and the batch tells them apart.
Task<bool> MenuBarItemManager::ejectItemPastNotch(MenuBarItem item, MenuBarItem hiddenControlItem,
                                                  std::shared_ptr<NotchEjectionBatch> batch) {
    // Left of the hidden divider is the hidden side, so this one placement changes the item's
    // section.
    const MoveDestination destination = MoveDestination::leftOfItem(std::move(hiddenControlItem));
    // Kept outside the handlers because co_await isn't allowed inside a catch block, and the
    // report below is awaited.
    std::exception_ptr failure;
    try {
        co_await move(item, destination, std::nullopt, true, notchEjectionMoveOptions(batch));
        // Remembered only after the move succeeds, so an item whose move failed still counts as a
        // new candidate on a later pass.
        notchOverflowEjectedUIDs.modify([&](std::set<std::string>& ejected) { ejected.insert(item.tag.tagIdentifier()); });
        failureLedger->recordResponse(item);
        batch->anyEjected = true;
        co_return false;
    } catch (const EventError& error) {
        if (error.kind() == EventError::Kind::moveSuperseded) {
            log_.debug("Stopping stale notch-overflow rebalance before moving " + item.logDescription());
            // Being superseded is not held against the item: neither the ledger nor the failure
            // report hears of it.
            co_return true;
        }
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag belongs to the batch, so a failure after an earlier item's move has begun also
    // counts, even if this item's own move never did.
    if (batch->anyMoveStarted) batch->failedAfterStart = true;
    // Recording an unanswered move here as well would count one failure twice and lengthen the
    // item's backoff.
    if (!isUnansweredMoveFailure(failure)) {
        failureLedger->recordFailure(item, MoveEngine::isDefinitiveMoveFailure(platform_.workspace(), failure, item),
                                     ContinuousClock::now());
    }
    log_.error("Notch overflow rebalance: failed to eject " + item.logDescription() + ": " + errorDescription(failure));
    co_await reportAutomaticMoveFailure(item, destination, MenuBarSectionName::hidden, failure,
                                        "notch overflow management");
    co_return false;
}

// The batch's begin check stops it once anything else moved since its last finished move, or, before the first,
// once the pass's reading is out of date.
MoveOptions MenuBarItemManager::notchEjectionMoveOptions(std::shared_ptr<NotchEjectionBatch> batch) const {
    MoveOptions options;
    options.maxMoveAttempts = 8;
    options.hideCursorAcrossAttempts = true;
    // The callbacks capture this, so the manager must outlive the move that holds them.
    options.shouldBegin = [this, batch] {
        if (!batch->preflight.didFinishMove) {
            if (batch->isStillCurrent && !batch->isStillCurrent()) return false;
        } else if (lastMoveOperationTimestamp.get() != batch->preflight.expectedTimestamp) {
            return false;
        }
        // Set only once the checks have passed, so a refused begin leaves the batch able to report
        // noMove.
        batch->anyMoveStarted = true;
        return true;
    };
    options.didFinishWhileHoldingGate = [this, batch] {
        batch->preflight.didFinishMove = true;
        // Saves the timestamp that the next begin check compares against; without it the batch
        // would take its own last move for someone else's and stop.
        batch->preflight.expectedTimestamp = lastMoveOperationTimestamp.get();
    };
    options.isUserInitiated = false;
    return options;
}

}  // namespace vell
