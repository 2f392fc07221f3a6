/*
 * Moves several menu bar items as one operation, in a coroutine on the main run loop.
 * beginGroupMove claims the stabilisation and starts performGroupMove, which sends the items one
 * at a time, each to the right of the last one that moved, and passes a failed one to
 * recoverGroupMember before going on. After the last item it confirms the final placement,
 * refreshes the item cache and lets endGroupMove thaw the bars. The generation number ties these
 * steps together: after a wait, a move that no longer holds the current one stops without touching
 * the bar.
 */
#include "Vell/UI/Layout/LayoutBarPaddingView.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/UI/Layout/GroupMoveStabilizationError.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutEditorMoveHost.h"

#include <chrono>

namespace vell {

namespace {

constexpr Duration kGroupMoveStartPause = std::chrono::milliseconds(150);
// The time limit grows with the group: three members get 3 * 6 + 1 = 19 seconds.
constexpr Duration kGroupMoveWatchdogPerMember = std::chrono::seconds(6);
constexpr Duration kGroupMoveWatchdogSlack = std::chrono::seconds(1);

std::string recoveredFailuresLine(int failures, std::size_t members) {
    return "Group move finished with " + std::to_string(failures) + "/" + std::to_string(members) +
           " member(s) recovered after failure";
}

}  // namespace

// A group move owns the bar's stabilisation under a generation of its own, as a single-item move does, so that
// neither its end nor its watchdog clears the stabilisation of a move that started after it.
void LayoutBarPaddingView::beginGroupMove(std::vector<MenuBarItem> members, MoveDestination destination,
                                          LayoutBarContainer* oldContainer) {
    std::shared_ptr<LayoutEditorMoveHost> host = source_.moveHost().lock();
    // Without a host, or with another move still running, nothing is started. The bars must still
    // be thawed here, because no later step would do it.
    if (!host || isStabilizing_) {
        unfreezeContainers(oldContainer);
        return;
    }
    isStabilizing_ = true;
    const std::int64_t generation = ++stabilizationGeneration_;
    // Detaching gives up the handle of the earlier task without cancelling it; the new generation
    // is what keeps that task from acting on this move.
    stabilizationTask_.detach();
    stabilizationTask_ = startTask(RunLoop::main(), performGroupMove(std::move(members), std::move(destination),
                                                                     oldContainer, std::move(host), generation));
}

// Does nothing once the generation has changed, for instance after the watchdog has ended this
// move and raised the number. The placement is committed while isStabilizing_ is still set.
void LayoutBarPaddingView::endGroupMove(std::int64_t generation, LayoutBarContainer* oldContainer) {
    if (!isStabilizing_ || stabilizationGeneration_ != generation) return;
    commitNewItemsPlacement(oldContainer);
    isStabilizing_ = false;
    stabilizationTask_.detach();
}

Task<void> LayoutBarPaddingView::performGroupMove(std::vector<MenuBarItem> members, MoveDestination destination,
                                                  QPointer<LayoutBarContainer> oldContainer,
                                                  std::shared_ptr<LayoutEditorMoveHost> appState,
                                                  std::int64_t generation) {
    // The view can be destroyed while this coroutine is suspended, so members may only be used
    // after self or current() has been tested again.
    const QPointer<LayoutBarPaddingView> self(this);
    const auto current = [&] { return self && self->isStillCurrent(generation); };
    bool startCancelled = false;
    try {
        co_await sleep(kGroupMoveStartPause);
    } catch (const CancellationError&) {
        startCancelled = true;
    }
    if (startCancelled) {
        if (self) endGroupMove(generation, oldContainer.data());
        co_return;
    }
    if (!self) co_return;
    const auto count = static_cast<std::int64_t>(members.size());
    // No revealed sections are passed, so a timeout has none to restore. If the watchdog fires, it
    // cancels this task and raises the generation, and the next current() test ends the loop.
    TaskHandle<void> watchdog = startTask(
        RunLoop::main(), moveWatchdog(this, oldContainer, appState, generation, {},
                                      kGroupMoveWatchdogPerMember * count + kGroupMoveWatchdogSlack));
    MenuBarItemManager& items = appState->layoutEditorItemManager();
    std::optional<MenuBarItem> anchor;
    std::optional<MoveDestination> anchorDestination;
    int failures = 0;
    for (std::size_t index = 0; index < members.size(); ++index) {
        const MenuBarItem& member = members[index];
        // With members A, B and C where B fails, A goes to the group's destination, B is tried
        // right of A, and C is also sent right of A, because a failed member does not become the
        // anchor.
        const MoveDestination memberDestination = anchor ? MoveDestination::rightOfItem(*anchor) : destination;
        std::exception_ptr failure;
        try {
            co_await items.move(member, memberDestination, std::nullopt, true, editorMoveOptions());
        } catch (...) {
            // The error is stored and dealt with below because co_await is not allowed inside a
            // catch handler.
            failure = std::current_exception();
        }
        if (!current()) co_return;
        if (!failure) {
            items.removeTemporarilyShownItem(member.tag);
            anchor = member;
            anchorDestination = memberDestination;
            continue;
        }
        ++failures;
        log_.error("Group move failed on member " + std::to_string(index + 1) + "/" + std::to_string(count) + " (" +
                   member.logDescription() + "); recovering and continuing");
        co_await recoverGroupMember(member, memberDestination, failure, appState);
        if (!current()) co_return;
    }
    // No anchor means that no member's move returned normally, so there is no placement to
    // confirm.
    if (anchor) {
        // The last member that moved is confirmed where it was sent: right of the one that moved before it, or
        // at the group's destination when it moved first.
        const bool confirmed = co_await stabilizeMove(*anchor, *anchorDestination, section_, appState, generation);
        if (!current()) co_return;
        if (confirmed) {
            recordUserMove(*anchor, *appState);
        } else {
            log_.warning("Group move of " + std::to_string(count) + " items could not confirm placement; verifying");
            co_await recoverGroupMember(*anchor, *anchorDestination,
                                        std::make_exception_ptr(GroupMoveStabilizationError()), appState);
            if (!current()) co_return;
        }
    }
    if (failures > 0) log_.warning(recoveredFailuresLine(failures, members.size()));
    // Cancelled before the last cache pass, so that the time limit can't end the move while its
    // result is being read back.
    watchdog.cancel();
    co_await items.cacheItemsRegardless(std::nullopt, editorCachePassOptions());
    if (!self) co_return;
    endGroupMove(generation, oldContainer.data());
}

}  // namespace vell
