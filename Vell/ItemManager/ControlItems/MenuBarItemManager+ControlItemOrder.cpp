/*
 * Moves the always-hidden divider and the Vell icon back to their side of the hidden divider. Each
 * relocation first reads the hidden divider's current bounds, gives up when it is off screen, and
 * then describes the move as a request for one shared routine. That routine runs the move, logs or
 * reports a failure, and answers with three values: true when the move finished, false when
 * nothing began, and none when an attempt began but did not finish. The cache pass turns this
 * answer into a decision about handing over to an authoritative recache.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/EventError.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Leftmost.h"
#include "Vell/ItemManager/Layout/MoveAttemptAcceptanceRecorder.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <memory>

namespace vell {

namespace {

// The options of every automatic relocation of the dividers' neighbourhood; the begin check asks the caller's
// gate and records that a move began.
MoveOptions automaticMoveOptions(std::function<bool()> gate, std::shared_ptr<MoveAttemptAcceptanceRecorder> recorder) {
    MoveOptions options;
    options.maxMoveAttempts = 8;
    options.hideCursorAcrossAttempts = true;
    // The gate is asked before the recorder is set, so a refused move does not count as begun. An
    // empty gate lets the move begin.
    options.shouldBegin = [gate = std::move(gate), recorder = std::move(recorder)] {
        if (gate && !gate()) return false;
        recorder->didAcceptMoveAttempt = true;
        return true;
    };
    options.isUserInitiated = false;
    return options;
}

}  // namespace

Task<std::optional<bool>> MenuBarItemManager::moveAutomatically(AutomaticMove request) {
    // Shared with the begin check inside the options, so the flag can still be read here after the
    // move has thrown.
    auto recorder = std::make_shared<MoveAttemptAcceptanceRecorder>();
    std::exception_ptr failure;
    try {
        co_await move(request.item, request.destination, std::nullopt, true,
                      automaticMoveOptions(std::move(request.gate), recorder));
        co_return true;
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch handler, and the
        // failure report below is awaited.
        failure = std::current_exception();
    }
    // A superseded move is an expected outcome: it gets a debug line and no failure report.
    if (isMoveSuperseded(failure)) {
        log_.debug(request.staleLine);
    } else {
        log_.error(request.failureLine + errorDescription(failure));
        co_await reportAutomaticMoveFailure(request.item, request.destination, request.expectedSection, failure,
                                            request.requester);
    }
    // The items may have shifted once an attempt was accepted, so the caller gets none instead of
    // false and must not assume that the bar is unchanged.
    if (recorder->didAcceptMoveAttempt) co_return std::nullopt;
    co_return false;
}

Task<std::optional<bool>> MenuBarItemManager::enforceControlItemOrder(ControlItemPair pair,
                                                                      std::function<bool()> gate) {
    // A provisional pair may name the wrong item as the divider, and moving that would disorder
    // the bar further.
    if (!pair.isAuthoritative()) {
        log_.debug("Skipping control item order enforcement for provisional AX-frame correlation");
        co_return false;
    }
    if (!pair.alwaysHidden) co_return false;
    // A comparison with a value that is not a number counts as the right order.
    const Rect hiddenFrame = pair.hidden.currentBounds(reader_.bridging());
    // The always-hidden divider belongs to the left. With the hidden divider's right edge at 480,
    // a left edge of 480 or 500 is wrong, while an overlapping 470 still passes.
    const bool isWrongOrder = pair.alwaysHidden->currentBounds(reader_.bridging()).minX() >= hiddenFrame.maxX();
    if (!isWrongOrder) co_return false;
    // The destination is beside the hidden divider, so a move towards a parked one would take the
    // always-hidden divider off screen too.
    if (!LayoutSolver::isOnScreen(hiddenFrame, LayoutSolver::displayBoundsOfAllScreens(platform_))) {
        log_.warning("Skipping control item order enforcement, the hidden divider is parked offscreen (minX=" +
                     doubleDescription(pair.hidden.bounds.minX()) + ")");
        co_return false;
    }
    log_.debug("Control items have incorrect order");
    // Named before it is awaited: a braced temporary in an awaited call is destroyed twice by GCC 12.
    AutomaticMove request{
        .item = *pair.alwaysHidden,
        .destination = MoveDestination::leftOfItem(pair.hidden),
        .gate = std::move(gate),
        .staleLine = "Skipping stale control-item order enforcement",
        .failureLine = "Error enforcing control item order: ",
        .expectedSection = std::nullopt,
        .requester = "control-item ordering",
    };
    co_return co_await moveAutomatically(std::move(request));
}

Task<std::optional<bool>> MenuBarItemManager::relocateVellIcon(MenuBarItem icon, MenuBarItem hiddenControlItem,
                                                               std::function<bool()> gate) {
    // Read anew because the item is a snapshot, and the divider may have moved since the reading.
    const Rect hiddenFrame = hiddenControlItem.currentBounds(reader_.bridging());
    if (!LayoutSolver::isOnScreen(hiddenFrame, LayoutSolver::displayBoundsOfAllScreens(platform_))) {
        log_.warning("Skipping Vell icon relocation, the hidden divider is parked offscreen (minX=" +
                     doubleDescription(hiddenControlItem.bounds.minX()) +
                     "); moving the icon beside it would strand both");
        co_return false;
    }
    log_.info("Relocating Vell icon " + icon.logDescription() + " to visible section");
    // Here a target section is named, which the failure report receives; the divider ordering
    // above passes none.
    AutomaticMove request{
        .item = icon,
        .destination = MoveDestination::rightOfItem(std::move(hiddenControlItem)),
        .gate = std::move(gate),
        .staleLine = "Skipping stale Vell-icon relocation for " + icon.logDescription(),
        .failureLine = "Failed to relocate Vell icon " + icon.logDescription() + ": ",
        .expectedSection = MenuBarSectionName::visible,
        .requester = "the section layout",
    };
    co_return co_await moveAutomatically(std::move(request));
}

Task<void> MenuBarItemManager::relocateVellIconIfNeeded(MenuBarItem hiddenControlItem, std::vector<MenuBarItem> items) {
    // An automatic move during a person's drag would compete with it for the same items.
    if (isDraggingMenuBarItem()) co_return;
    const Rect hiddenFrame = hiddenControlItem.currentBounds(reader_.bridging());
    // No icon left of the hidden divider means there is nothing to relocate.
    const auto icon = LayoutSolver::vellIconLeftOfHiddenSection(items, hiddenFrame);
    if (!icon) co_return;
    co_await relocateVellIcon(*icon, std::move(hiddenControlItem));
}

Task<bool> MenuBarItemManager::didMoveControlItems(CachePassState& pass) {
    // The pass must already hold its control items, as they are dereferenced unchecked. The gate
    // is a preflight tied to the pass's baseline, asked when the move is about to begin.
    auto enforcing = enforceControlItemOrder(*pass.controlItems,
                                             snapshotPreflight("control-item order move preflight", pass.baseline));
    // Keeps the three-way answer, so that an attempt which began and then failed is still told
    // apart from one that never began.
    const MoveResult result = moveResult(co_await std::move(enforcing));
    co_return handsOverToAuthoritativeRecache(
        pass, result, "Control-item reorder attempt reached moveGate; scheduling authoritative recache");
}

}  // namespace vell
