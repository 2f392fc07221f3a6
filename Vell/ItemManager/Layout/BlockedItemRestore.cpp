/*
 * Brings items parked by the system back beside the hidden divider before the application quits.
 * One reading of the items supplies both the blocked ones and the dividers, and the moves then run
 * one after another with input suspended. The optional allowance is counted from the start of the
 * call, so the reading, the moves and the final pause all draw on it. A move that fails is logged
 * and counted, and the next one still runs.
 */
#include "Vell/ItemManager/Layout/BlockedItemRestore.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Input/InputSuspension.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/ItemManager/Moves/MoveGeometry.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

// The longest pause after the last move; an allowance with less time left shortens it.
constexpr Duration kSettleAfterRestore = std::chrono::milliseconds(200);

// Parked by the system at exactly x = -1: the window's current frame says so, or the enumerated bounds when the
// window server knows no frame. Generic Control Center slots without a source and the dividers never count.
bool isBlockedForRestore(const MenuBarItem& item, const Bridging& bridging) {
    // Items that cannot be moved are left out here, so they do not count as failures either.
    if (!item.tag.isMovable() || item.tag.isControlItem()) return false;
    if (item.tag.isControlCenterGenericItem() && !item.sourcePID) return false;
    return isParkedFrame(item.currentBounds(bridging));
}

// When an allowance is given, the time it leaves from `start`; none without one.
std::optional<Duration> timeLeft(std::optional<Duration> allowance, ContinuousInstant start) {
    if (!allowance) return std::nullopt;
    // Clamped at zero: an allowance of 2 s after 2.5 s gives zero, not a negative duration that
    // would reach the budget or the sleep.
    return std::max(*allowance - (ContinuousClock::now() - start), Duration::zero());
}

}  // namespace

BlockedItemRestore::BlockedItemRestore(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

Task<int> BlockedItemRestore::restoreBlockedItems(std::optional<Duration> allowance) {
    requireMainActor();
    const ContinuousInstant start = ContinuousClock::now();
    const DiagLog& log = dependencies_.log;
    log.info("Checking for blocked items (x=-1) to restore before app termination");
    InputSuspension* const input = dependencies_.inputSuspension();
    if (!input) {
        log.error("Cannot restore items: missing appState");
        co_return 0;
    }
    auto reading = dependencies_.readActiveSpaceItems();
    std::vector<MenuBarItem> items = co_await std::move(reading);
    std::vector<MenuBarItem> blocked;
    std::ranges::copy_if(items, std::back_inserter(blocked), [this](const MenuBarItem& item) {
        return isBlockedForRestore(item, dependencies_.reader.bridging());
    });
    // Returning here, before input is suspended, means a quit with nothing to restore leaves input
    // alone and skips the pause.
    if (blocked.empty()) {
        log.debug("No blocked items found - skipping restoration");
        co_return 0;
    }
    const int total = static_cast<int>(blocked.size());
    log.warning("Found " + std::to_string(total) + " blocked items at x=-1, attempting to restore");
    const auto pair = dependencies_.discovery.controlItemPair(items);
    if (!pair || !pair->isAuthoritative()) {
        log.error("Cannot restore items: unable to find hidden control item");
        // Without an authoritative hidden divider there is no destination to move to, so the whole
        // number of blocked items is returned as not restored.
        co_return total;
    }

    // Input stays suspended over all the moves and the pause after them, not move by move, until
    // end() is called below.
    InputSuspended inputSuspended(*input);
    int failures = 0;
    for (const MenuBarItem& item : blocked) {
        // Worked out anew for each item: with an allowance of 5 s, a reading of 1 s and a first
        // move of 3 s, the second move gets about 1 s.
        const auto left = timeLeft(allowance, start);
        if (left && *left <= Duration::zero()) {
            log.error("Failed to restore blocked item " + item.logDescription() + ": no time left before quitting");
            ++failures;
            // Goes on instead of leaving the loop, so that each remaining item is logged and
            // counted as a failure too.
            continue;
        }
        auto restoring = restoreBlockedItem(item, pair->hidden, left);
        const bool restored = co_await std::move(restoring);
        if (!restored) ++failures;
    }
    log.info("Restore completed: " + std::to_string(total - failures) + "/" + std::to_string(total) +
              " blocked items restored");
    const auto left = timeLeft(allowance, start);
    // With 50 ms left the pause is 50 ms, with nothing left it is zero, and without an allowance
    // it is the full 200 ms.
    auto settling = sleepUnlessCancelled(std::min(kSettleAfterRestore, left.value_or(kSettleAfterRestore)));
    co_await std::move(settling);
    inputSuspended.end();
    co_return failures;
}

// A quit that allows only so much time binds a budget cut to it, so the move gives up in time; awaiting the move
// means its press has been released and the pointer shown again when this returns.
Task<bool> BlockedItemRestore::restoreBlockedItem(MenuBarItem item, MenuBarItem hiddenDivider,
                                                  std::optional<Duration> timeLeft) {
    // Holds what the move threw, so that the error ends in a false result and does not stop the
    // caller's loop over the other items.
    std::exception_ptr failure;
    try {
        // The item is passed as a copy because the log lines below still need it; the divider is
        // not used again and can be moved.
        auto moving = dependencies_.move(item, MoveDestination::rightOfItem(std::move(hiddenDivider)),
                                         MoveEngine::blockedItemMoveOptions(std::chrono::seconds(6)));
        if (timeLeft) {
            // Taking the smaller of the two means an allowance can shorten a move's budget but
            // never stretch it past the default limit.
            const auto budget =
                MoveTransactionBudget::startingNow(std::min(*timeLeft, MoveTransactionBudget::defaultLimit));
            moving = budget.bindingCurrent(std::move(moving));
        }
        co_await std::move(moving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        dependencies_.log.error("Failed to restore blocked item " + item.logDescription() + ": " +
                                errorDescription(failure));
        co_return false;
    }
    dependencies_.log.info("Successfully restored blocked item " + item.logDescription() + " to visible section");
    co_return true;
}

}  // namespace vell
