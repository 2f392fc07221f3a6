/*
 * Keeps the always-hidden divider and the application's icon on their proper sides of the hidden
 * divider. Both paths read the hidden divider's current frame, refuse to act while it is on no
 * display, and otherwise describe a single move for moveAutomatically, whose answer they return.
 * The hidden divider is the anchor of either move, which is why its frame is tested before a move
 * is requested.
 */
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/Common/LayoutSolver+LeftOfHiddenDivider.h"
#include "Vell/Items/MenuBarItemReader.h"

namespace vell {

// The log and the functions are moved out of `dependencies`; the platform, the reader and the
// discovery are kept as references.
ControlItemMaintenance::ControlItemMaintenance(Dependencies dependencies)
    : platform_(dependencies.platform),
      reader_(dependencies.reader),
      log_(std::move(dependencies.log)),
      discovery_(dependencies.discovery),
      isDraggingMenuBarItem_(std::move(dependencies.isDraggingMenuBarItem)),
      cacheItems_(std::move(dependencies.cacheItems)),
      move_(std::move(dependencies.move)),
      reportAutomaticMoveFailure_(std::move(dependencies.reportAutomaticMoveFailure)) {
    requireMainActor();
}

// The pair and the gate are taken by value, so they live in the coroutine's frame and stay valid
// across the awaited move.
Task<std::optional<bool>> ControlItemMaintenance::enforceControlItemOrder(ControlItemPair pair,
                                                                          std::function<bool()> gate) {
    requireMainActor();
    if (!pair.isAuthoritative()) {
        log_.debug("Skipping control item order enforcement for provisional AX-frame correlation");
        co_return false;
    }
    if (!pair.alwaysHidden) co_return false;
    // A comparison with a value that is not a number counts as the right order.
    const Rect hiddenFrame = pair.hidden.currentBounds(reader_.bridging());
    // Compares the left edge of one with the right edge of the other: with the hidden divider from
    // 500 to 520, an always-hidden one starting at 520 is out of order, while one starting at 510
    // merely overlaps and is left alone.
    const bool isWrongOrder = pair.alwaysHidden->currentBounds(reader_.bridging()).minX() >= hiddenFrame.maxX();
    if (!isWrongOrder) co_return false;
    // Asked only once the order is known to be wrong, so an ordinary pass needs no display query.
    // A move beside a parked divider would take the always-hidden one off the screens too.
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

// Does not check that the icon is misplaced; that is the caller's part. Only the destination is
// guarded here.
Task<std::optional<bool>> ControlItemMaintenance::relocateVellIcon(MenuBarItem icon, MenuBarItem hiddenControlItem,
                                                                   std::function<bool()> gate) {
    requireMainActor();
    const Rect hiddenFrame = hiddenControlItem.currentBounds(reader_.bridging());
    if (!LayoutSolver::isOnScreen(hiddenFrame, LayoutSolver::displayBoundsOfAllScreens(platform_))) {
        log_.warning("Skipping Vell icon relocation, the hidden divider is parked offscreen (minX=" +
                     doubleDescription(hiddenControlItem.bounds.minX()) +
                     "); moving the icon beside it would strand both");
        co_return false;
    }
    log_.info("Relocating Vell icon " + icon.logDescription() + " to visible section");
    // The divider is moved into the destination, so nothing below may use it. The icon is copied,
    // because the two lines after it still describe it.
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

Task<void> ControlItemMaintenance::relocateVellIconIfNeeded(MenuBarItem hiddenControlItem,
                                                            std::vector<MenuBarItem> items) {
    requireMainActor();
    if (isDraggingMenuBarItem_()) co_return;
    const Rect hiddenFrame = hiddenControlItem.currentBounds(reader_.bridging());
    // None when no icon in `items` needs moving, which ends the call without touching the bar.
    const auto icon = LayoutSolver::vellIconLeftOfHiddenSection(items, hiddenFrame);
    if (!icon) co_return;
    // There is no gate, so the drag is checked once above and not again when the move begins. The
    // divider's frame is read afresh in relocateVellIcon for the display test.
    co_await relocateVellIcon(*icon, std::move(hiddenControlItem), nullptr);
}

}  // namespace vell
