/*
 * Moves visible menu bar items that do not fit beside the notch into the hidden section. A pass
 * first runs its gates, then groups the items by section and has the solver choose what to eject
 * for the measured width, and finally moves the chosen items one after another. The moves share
 * one batch record, which the option callbacks update while a move runs and from which the result
 * is read. The time stamp of the last decision limits how often a pass may act; passes that stop
 * before deciding leave it alone.
 */
#include "Vell/ItemManager/NotchOverflow/NotchOverflowRebalancer.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screen.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/ItemManager/Layout/BatchMovePreflightState.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Leftmost.h"
#include "Vell/ItemManager/Layout/LayoutSolver+NotchEjection.h"
#include "Vell/ItemManager/Layout/NotchOverflowBudget.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace vell {

namespace {

// One decision that acts per this long.
constexpr Duration kNotchRebalanceInterval = std::chrono::seconds(3);

std::vector<std::string> identifiersOf(const std::vector<MenuBarItem>& items) {
    std::vector<std::string> identifiers;
    for (const MenuBarItem& item : items) identifiers.push_back(item.tag.tagIdentifier());
    return identifiers;
}

}  // namespace

struct NotchOverflowRebalancer::NotchRebalanceGround {
    Screen screen;
    Rect notch;
};

struct NotchOverflowRebalancer::NotchEjectionCandidates {
    std::vector<std::string> identifiers;
    std::string budgetSummary;
};

// Shared by the moves of one rebalance and their begin checks and finish records.
struct NotchOverflowRebalancer::NotchEjectionBatch {
    // Holds whether a move of this batch has finished and the move time stamp read at that point,
    // which the next begin check compares against.
    BatchMovePreflightState preflight;
    std::function<bool()> isStillCurrent;
    bool anyEjected = false;
    bool anyMoveStarted = false;
    // Set for a failure once some move of the batch has begun, even if the failing item's own move
    // never did.
    bool failedAfterStart = false;

    // The order of the tests matters: a failure outranks a success. If the first of two items
    // lands and the second fails, the result is `interrupted`, not `moved`. A batch whose
    // candidates were all skipped ends as `noMove`.
    MoveResult outcome() const {
        if (failedAfterStart) return MoveResult::interrupted;
        if (anyEjected) return MoveResult::moved;
        return anyMoveStarted ? MoveResult::interrupted : MoveResult::noMove;
    }
};

NotchOverflowRebalancer::NotchOverflowRebalancer(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

std::optional<ContinuousInstant> NotchOverflowRebalancer::lastNotchRebalanceTimestamp() const {
    requireMainActor();
    return lastNotchRebalanceTimestamp_;
}

Task<MoveResult> NotchOverflowRebalancer::rebalanceNotchOverflow(std::vector<MenuBarItem> items,
                                                                 ControlItemPair controlItems,
                                                                 std::function<bool()> isStillCurrent) {
    requireMainActor();
    const auto ground = notchRebalanceGround(items, controlItems);
    if (!ground) co_return MoveResult::noMove;
    NotchEjectionCandidates candidates = notchEjectionCandidates(items, controlItems, *ground);
    if (candidates.identifiers.empty()) co_return MoveResult::noMove;
    const std::string count = std::to_string(candidates.identifiers.size());
    if (dependencies_.isProfileLayoutActive()) {
        // Deferring counts as a decision too. Without this stamp, each pass during an active
        // profile layout could schedule another re-sort.
        lastNotchRebalanceTimestamp_ = ContinuousClock::now();
        dependencies_.log.info("Notch overflow rebalance: deferring " + count + " item(s) to the profile apply");
        dependencies_.scheduleProfileResort();
        co_return MoveResult::noMove;
    }
    const std::set<std::string>& ejected = dependencies_.ejections.identifiers().get();
    // One candidate that was never ejected is enough to go on, and then the whole list is tried,
    // including those ejected before. Standing down sets no time stamp, so it does not hold back
    // the next pass.
    if (std::ranges::all_of(candidates.identifiers, [&](const std::string& id) { return ejected.contains(id); })) {
        dependencies_.log.debug("Notch overflow rebalance: standing down; all " + count +
                                " candidate(s) were already ejected once");
        co_return MoveResult::noMove;
    }
    // Stamped before the first move is awaited, so a pass that comes in while this one is
    // suspended already meets the rate limit.
    lastNotchRebalanceTimestamp_ = ContinuousClock::now();
    dependencies_.log.info("Notch overflow rebalance: ejecting " + count + " item(s) to hidden; " +
                           candidates.budgetSummary);
    co_return co_await ejectPastNotch(std::move(candidates.identifiers), std::move(items), controlItems.hidden,
                                      std::move(isStillCurrent));
}

std::optional<NotchOverflowRebalancer::NotchRebalanceGround> NotchOverflowRebalancer::notchRebalanceGround(
    std::span<const MenuBarItem> items, const ControlItemPair& controlItems) {
    if (!mayRebalanceNotchOverflow(controlItems)) return std::nullopt;
    const auto screen = ScreenGeometry::screenWithActiveMenuBar();
    // The active menu bar can be on another screen than the main display; the rebalance then does
    // nothing, whether or not that screen has a notch.
    if (!screen || ScreenGeometry::displayID(*screen) != dependencies_.platform.windowServer().mainDisplayID()) {
        return std::nullopt;
    }
    const auto notch = ScreenGeometry::frameOfNotch(*screen);
    if (!notch) return std::nullopt;
    // Items right of the hidden divider on two displays are no one display's overflow.
    const double hiddenMinX = controlItems.hidden.bounds.minX();
    const auto midPoint = [](const Rect& frame) { return Point{frame.midX(), frame.midY()}; };
    // Each frame is represented by its midpoint, and the divider's own comes first. Items left of
    // the divider are not looked at, so a hidden item lying on another display does not stop the
    // pass.
    std::vector<Point> points{midPoint(controlItems.hidden.bounds)};
    for (const MenuBarItem& item : items) {
        if (item.bounds.minX() >= hiddenMinX) points.push_back(midPoint(item.bounds));
    }
    if (LayoutSolver::spansMultipleDisplays(points, LayoutSolver::displayBoundsOfAllScreens(dependencies_.platform))) {
        return std::nullopt;
    }
    if (isNotchRebalanceRateLimited()) return std::nullopt;
    return NotchRebalanceGround{*screen, *notch};
}

bool NotchOverflowRebalancer::mayRebalanceNotchOverflow(const ControlItemPair& controlItems) {
    if (!dependencies_.isStarted() || !dependencies_.advanced.enableMenuBarItemOverflow.get()) return false;
    // The candidates depend on which side of the dividers each item lies, so a provisional reading
    // of the dividers is not enough to move anything.
    if (!controlItems.isAuthoritative()) {
        dependencies_.log.debug("Notch overflow rebalance: skipping for provisional AX-frame correlation");
        return false;
    }
    if (dependencies_.isLayoutWorkUnderWay()) return false;
    return dependencies_.areAutomaticMovesAllowed("Notch overflow rebalance", true);
}

bool NotchOverflowRebalancer::isNotchRebalanceRateLimited() const {
    // Without an earlier decision nothing is limited. After one at 10 s, a pass at 12.9 s is held
    // back and one at 13 s goes through.
    return lastNotchRebalanceTimestamp_ &&
           ContinuousClock::now() - *lastNotchRebalanceTimestamp_ < kNotchRebalanceInterval;
}

// Groups the movable items by section, builds one flat order from them, measures the room beside
// the notch and lets the solver pick. Nothing is moved or recorded here, so the caller can still
// defer or stand down.
NotchOverflowRebalancer::NotchEjectionCandidates NotchOverflowRebalancer::notchEjectionCandidates(
    std::span<const MenuBarItem> items, const ControlItemPair& controlItems, const NotchRebalanceGround& ground) const {
    const Bridging& bridging = dependencies_.reader.bridging();
    const CacheContext context(controlItems, bridging.getActiveMenuBarDisplayID(), bridging);
    std::map<MenuBarSectionName, std::vector<MenuBarItem>> sections;
    for (const MenuBarItem& item : items) {
        // Control items stay out of the sections, since the dividers are put into the flat order
        // by hand below.
        if (LayoutSolver::isEligibleForProfileMove(item) && !item.tag.isControlItem()) sections[context.section(item)].push_back(item);
    }
    for (auto& [section, members] : sections) LayoutSolver::sortItemsLeftToRight(members);

    const std::vector<std::string> visible = identifiersOf(sections[MenuBarSectionName::visible]);
    // The order runs by section from visible to always-hidden, with each divider between its
    // neighbours, and left to right inside a section. Visible A and B, hidden C and always-hidden
    // D give A, B, hidden divider, C, always-hidden divider, D.
    std::vector<std::string> flatOrder = visible;
    flatOrder.push_back(controlItems.hidden.tag.tagIdentifier());
    std::ranges::copy(identifiersOf(sections[MenuBarSectionName::hidden]), std::back_inserter(flatOrder));
    // Without an always-hidden divider there is nothing to mark the start of that section, so
    // neither it nor its items are added.
    if (controlItems.alwaysHidden) {
        flatOrder.push_back(controlItems.alwaysHidden->tag.tagIdentifier());
        std::ranges::copy(identifiersOf(sections[MenuBarSectionName::alwaysHidden]), std::back_inserter(flatOrder));
    }

    const NotchOverflowBudget budget =
        NotchOverflowBudget::measure(items, ground.screen, dependencies_.spacing.offset, ground.notch);
    double availableWidth = budget.availableWidth;
    const MenuBarItem* icon = MenuBarItem::first(MenuBarItemTag::visibleControlItem(), items);
    // The icon uses up the same stretch as the items, so its width comes off first: 300 available
    // and an icon 24 wide leave 276. An icon not wholly between the notch and the right boundary
    // takes nothing from that stretch.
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
    // The icon is kept out of the preferred list and passed among the controls instead. When there
    // is no icon, the comparison with an empty optional lets every visible identifier through.
    std::vector<std::string> preferred;
    std::ranges::copy_if(visible, std::back_inserter(preferred),
                         [&](const std::string& identifier) { return identifier != iconIdentifier; });
    const LayoutSolver::ControlIdentifiers controls{
        iconIdentifier, controlItems.hidden.tag.tagIdentifier(),
        controlItems.alwaysHidden ? std::optional(controlItems.alwaysHidden->tag.tagIdentifier()) : std::nullopt};
    LayoutSolver::NotchEjectionPlan plan =
        LayoutSolver::planNotchEjection(flatOrder, preferred, controls, {}, widths, availableWidth);
    return {std::move(plan.ejected), budget.summary};
}

Task<MoveResult> NotchOverflowRebalancer::ejectPastNotch(std::vector<std::string> candidates,
                                                         std::vector<MenuBarItem> items,
                                                         MenuBarItem hiddenControlItem,
                                                         std::function<bool()> isStillCurrent) {
    // Shared ownership, because the callbacks inside each move's options hold the batch as well as
    // this coroutine.
    auto batch = std::make_shared<NotchEjectionBatch>();
    batch->isStillCurrent = std::move(isStillCurrent);
    // Going from left to right keeps the items' order, as each one lands just left of the divider:
    // with A, B and C to its right, moving A and then B gives A, B, divider, C.
    for (const std::string& identifier : candidates) {
        const auto found = std::ranges::find_if(
            items, [&](const MenuBarItem& item) { return item.tag.tagIdentifier() == identifier; });
        // A missing item or one in backoff is passed over without ending the batch, so the
        // remaining candidates still get their turn.
        if (found == items.end()) continue;
        if (dependencies_.failureLedger.isBackingOff(identifier, ContinuousClock::now())) {
            dependencies_.log.debug("Notch overflow rebalance: " + identifier + " under move-failure backoff, skipping");
            continue;
        }
        const bool isSuperseded = co_await ejectItemPastNotch(*found, hiddenControlItem, batch);
        // This return bypasses `outcome()`: a batch whose first item landed and whose second was
        // superseded ends as `interrupted`, although an item was ejected.
        if (isSuperseded) co_return batch->anyMoveStarted ? MoveResult::interrupted : MoveResult::noMove;
    }
    co_return batch->outcome();
}

Task<bool> NotchOverflowRebalancer::ejectItemPastNotch(MenuBarItem item, MenuBarItem hiddenControlItem,
                                                       std::shared_ptr<NotchEjectionBatch> batch) {
    const MoveDestination destination = MoveDestination::leftOfItem(std::move(hiddenControlItem));
    std::exception_ptr failure;
    try {
        co_await dependencies_.move(item, destination, notchEjectionMoveOptions(batch));
        // Reached only when the move returned without throwing, so a failed item is not counted as
        // ejected and may be chosen again by a later pass.
        dependencies_.ejections.recordEjection(item.tag.tagIdentifier());
        dependencies_.failureLedger.recordResponse(item);
        batch->anyEjected = true;
        co_return false;
    } catch (const EventError& error) {
        // Being superseded is no fault of the item, so it reaches neither the failure ledger nor
        // the report; it only ends the batch.
        if (error.kind() == EventError::Kind::moveSuperseded) {
            dependencies_.log.debug("Stopping stale notch-overflow rebalance before moving " + item.logDescription());
            co_return true;
        }
        // Kept for later because the report below is awaited, and `co_await` is not allowed inside
        // a catch handler.
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (batch->anyMoveStarted) batch->failedAfterStart = true;
    // An unanswered move adds no failure to the item's ledger, but it is still logged and reported
    // below.
    if (!isMoveUnanswered(failure)) {
        const bool isDefinitive = MoveEngine::isDefinitiveMoveFailure(dependencies_.platform.workspace(), failure, item);
        dependencies_.failureLedger.recordFailure(item, isDefinitive, ContinuousClock::now());
    }
    dependencies_.log.error("Notch overflow rebalance: failed to eject " + item.logDescription() + ": " +
                            errorDescription(failure));
    co_await dependencies_.reportMoveFailure(item, destination, failure);
    // A failed item does not end the batch; the loop goes on to the next candidate.
    co_return false;
}

// The batch's begin check stops it once anything else moved since its last finished move, or, before the first,
// once the pass's reading is out of date.
MoveOptions NotchOverflowRebalancer::notchEjectionMoveOptions(std::shared_ptr<NotchEjectionBatch> batch) const {
    MoveOptions options;
    options.maxMoveAttempts = 8;
    options.hideCursorAcrossAttempts = true;
    options.shouldBegin = [this, batch] {
        if (!batch->preflight.didFinishMove) {
            // An empty `isStillCurrent` counts as current. The caller's check no longer applies
            // after a finished move, since the batch's own moves have changed the bar by then.
            if (batch->isStillCurrent && !batch->isStillCurrent()) return false;
        } else if (dependencies_.moveTimestamps.lastMoveOperationTimestamp().get() !=
                   batch->preflight.expectedTimestamp) {
            return false;
        }
        // Set only after the checks have passed. A batch turned away at its first move therefore
        // still reports `noMove`.
        batch->anyMoveStarted = true;
        return true;
    };
    options.didFinishWhileHoldingGate = [this, batch] {
        batch->preflight.didFinishMove = true;
        // Read in the finish callback and not after the awaited move returns: a foreign move that
        // ends in between then shows up as a different time stamp, and the next begin check
        // refuses.
        batch->preflight.expectedTimestamp = dependencies_.moveTimestamps.lastMoveOperationTimestamp().get();
    };
    options.isUserInitiated = false;
    return options;
}

}  // namespace vell
