/*
 * Carries out the move of a single dropped item while its bar refuses new drags.
 * beginStabilizedMove starts performEditorMove, which pauses, brings a destination divider on
 * screen if needed, starts a watchdog and moves the item; stabilizeMove then checks the result
 * against the refreshed cache and corrects it at most once, and runPostMoveFinish hides revealed
 * sections again and releases the bars. The view may go, or a newer move may start, during a wait,
 * so a QPointer and the move's generation are checked before the view is used again.
 */
#include "Vell/UI/Layout/LayoutBarPaddingView.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutEditorMoveHost.h"

#include <chrono>

namespace vell {

namespace {

using namespace std::chrono_literals;

constexpr Duration kMoveStartPause = 150ms;
constexpr double kCorrectiveMovePause = 0.12;

}  // namespace

// Used for the first move and for the corrective one alike, so each of them has its own eight
// attempts.
MoveOptions LayoutBarPaddingView::editorMoveOptions() {
    MoveOptions options;
    options.watchdogTimeout = 6s;
    options.maxMoveAttempts = 8;
    options.hideCursorAcrossAttempts = true;
    options.isUserInitiated = true;
    return options;
}

void LayoutBarPaddingView::beginStabilizedMove(MenuBarItem item, MoveDestination destination,
                                               LayoutBarContainer* sourceContainer) {
    std::shared_ptr<LayoutEditorMoveHost> appState = source_.moveHost().lock();
    // Without a host, or with a move still running, the drop is given up: the bars are unfrozen
    // and no task starts.
    if (!appState || isStabilizing_) {
        unfreezeBothQuietly(sourceContainer);
        return;
    }
    // Set before the task starts, so that drags are refused from this moment, including during the
    // starting pause. The raised generation travels with the move and lets a task left over from
    // an earlier one find out that it is no longer current.
    isStabilizing_ = true;
    ++stabilizationGeneration_;
    // The task started before runs on without its handle.
    stabilizationTask_.detach();
    stabilizationTask_ = startTask(
        RunLoop::main(), performEditorMove(EditorMove{.item = std::move(item),
                                                      .destination = std::move(destination),
                                                      .sourceContainer = sourceContainer,
                                                      .generation = stabilizationGeneration_,
                                                      .appState = std::move(appState)}));
}

// A match by window ID or by tag is enough, so an item whose window ID has changed since the drop
// is still found by its tag.
bool LayoutBarPaddingView::sectionContains(const MenuBarItem& item, MenuBarSectionName section,
                                           LayoutEditorMoveHost& appState) {
    const std::vector<MenuBarItem>& items = appState.layoutEditorItemManager().itemCache.get().items(section);
    return std::ranges::any_of(items, [&](const MenuBarItem& cached) { return cached.windowID == item.windowID; }) ||
           std::ranges::any_of(items, [&](const MenuBarItem& cached) { return cached.tag.isSameTag(item.tag); });
}

// A view gone meanwhile has cancelled this task; the move then touches nothing of it.
Task<void> LayoutBarPaddingView::performEditorMove(EditorMove move) {
    const QPointer<LayoutBarPaddingView> self(this);
    bool startCancelled = false;
    try {
        co_await sleep(kMoveStartPause);
    } catch (const CancellationError&) {
        startCancelled = true;
    }
    if (startCancelled) {
        if (self) self->endStabilization(move.generation, move.sourceContainer.data(), false);
        co_return;
    }
    // Only a control item can be a divider parked off screen; other targets go straight to the
    // move. On false the stabilization has already been ended or the view is gone, so nothing is
    // left to do here.
    if (move.destination.targetItem().tag.isControlItem() && !co_await bringDestinationDividerOnScreen(move)) {
        co_return;
    }
    if (!self) co_return;
    // Started only now, so the pause and the reveal, which alone can wait two seconds, do not
    // count against the move.
    const TaskHandle<void> watchdog = startMoveWatchdog(move);
    MenuBarItemManager& items = move.appState->layoutEditorItemManager();
    // A handler cannot contain co_await, so the outcome is stored here and dealt with after the
    // try block.
    std::exception_ptr failure;
    std::optional<EventError::Kind> deferral;
    try {
        co_await items.move(move.item, move.destination, std::nullopt, true, editorMoveOptions());
    } catch (const EventError& error) {
        // A busy engine or an open menu is no failure: the move is logged as deferred and goes
        // through the normal finish with moved false, which restores revealed sections and
        // releases the bars.
        if (error.kind() == EventError::Kind::moveEngineBusy || error.kind() == EventError::Kind::menuTrackingActive) {
            deferral = error.kind();
        } else {
            failure = std::current_exception();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await handleFailedMove(std::move(move), failure);
        co_return;
    }
    if (deferral) {
        if (!self) co_return;
        log_.info(*deferral == EventError::Kind::moveEngineBusy ? "Move deferred, another move held the bar"
                                                                : "Move deferred, a menu bar item menu was open");
        co_await runPostMoveFinish(std::move(move), false);
        co_return;
    }
    if (!self || !isStillCurrent(move.generation)) co_return;
    // Done as soon as the move returns and not left to recordUserMove, which comes after further
    // waits and only for a confirmed move.
    items.removeTemporarilyShownItem(move.item.tag);
    bool moved = co_await stabilizeMove(move.item, move.destination, section_, move.appState, move.generation);
    // Checked again after the wait, so a move overtaken by a newer one is not recorded as the
    // user's.
    moved = moved && self && isStillCurrent(move.generation);
    if (moved) recordUserMove(move.item, *move.appState);
    co_await runPostMoveFinish(std::move(move), moved);
}

// True means the move can go on, perhaps with its destination replaced by the divider as just read
// and with the sections to restore noted in the move. False means the caller must stop.
Task<bool> LayoutBarPaddingView::bringDestinationDividerOnScreen(EditorMove& move) {
    const QPointer<LayoutBarPaddingView> self(this);
    const MenuBarItemReader& reader = move.appState->layoutEditorItemManager().reader();
    const std::optional<Rect> frame = reader.bridging().cgsGetScreenRectForWindow(move.destination.targetItem().windowID);
    if (isWindowOnScreen(frame, source_.displayBounds())) co_return true;
    std::optional<DividerReveal> reveal = co_await revealDividerForEditorDrag(move.destination.targetItem(), move.appState);
    if (!self) co_return false;
    if (reveal) {
        move.destination.item = std::move(reveal->divider);
        move.revealed = std::move(reveal->sections);
        co_return true;
    }
    const std::string detail = frame ? "minX=" + doubleDescription(frame->minX()) : "no window bounds";
    log_.warning("Skipping drag of " + move.item.logDescription() + ": destination divider " +
                 move.destination.targetItem().logDescription() + " is parked offscreen (" + detail +
                 "); section is collapsed");
    // The cache is renewed while the bar is still frozen, so that once released it can show where
    // the items really are.
    co_await move.appState->layoutEditorItemManager().cacheItemsRegardless(std::nullopt, editorCachePassOptions());
    if (!self) co_return false;
    // The alert runs modally and returns only when answered, so the bars are released before it
    // and do not stay frozen behind it.
    endStabilization(move.generation, move.sourceContainer.data(), false);
    showCollapsedSectionAlert(move.item);
    co_return false;
}

void LayoutBarPaddingView::showCollapsedSectionAlert(const MenuBarItem& item) const {
    warningAlert(formatLocalized(localized("Couldn't move %@ right now."), item.displayName(source_.workspace())),
                 formatLocalized(localized("The %@ section is collapsed, so its divider is offscreen. Open the "
                                           "section and try dragging the item again."),
                                 localized(title(section_))))
        .runModal();
}

// Forgetting the item's temporary show keeps a re-hide from taking back what the person placed.
void LayoutBarPaddingView::recordUserMove(const MenuBarItem& item, LayoutEditorMoveHost& appState) {
    MenuBarItemManager& items = appState.layoutEditorItemManager();
    items.removeTemporarilyShownItem(item.tag);
    items.moves().recordUserMove();
    items.forgetPendingLayoutDivergence();
    items.recordBulkApplyOutcome(0, false);
}

// True only when the cache lists the item in the section. Item and destination are taken by value
// because the coroutine outlasts several waits.
Task<bool> LayoutBarPaddingView::stabilizeMove(MenuBarItem item, MoveDestination destination,
                                               MenuBarSectionName section, std::shared_ptr<LayoutEditorMoveHost> appState,
                                               std::int64_t generation) {
    const QPointer<LayoutBarPaddingView> self(this);
    const auto current = [&] { return self && self->isStillCurrent(generation); };
    if (!current()) co_return false;
    MenuBarItemManager& items = appState->layoutEditorItemManager();
    // The cache may still date from before the move, so it is refreshed before it is asked. A
    // refresh that does not succeed counts as not moved, without a corrective attempt.
    if (!co_await items.refreshLayoutEditorCache(kEditorCacheRefreshTimeout, false) || !current()) co_return false;
    if (sectionContains(item, section, *appState)) co_return true;
    co_await quietSleep(kCorrectiveMovePause);
    if (!current()) co_return false;
    std::exception_ptr failure;
    try {
        co_await items.move(item, destination, std::nullopt, true, editorMoveOptions());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current()) co_return false;
    if (failure) {
        log_.error("Stabilize move failed: " + errorDescription(failure));
        // The cache is asked as it stands, without another refresh, so a failed correction still
        // counts as moved if the item has been listed in the section meanwhile.
        co_return sectionContains(item, section, *appState);
    }
    const bool refreshed = co_await items.refreshLayoutEditorCache(kEditorCacheRefreshTimeout, false);
    co_return refreshed && current() && sectionContains(item, section, *appState);
}

Task<void> LayoutBarPaddingView::runPostMoveFinish(EditorMove move, bool moved) {
    const QPointer<LayoutBarPaddingView> self(this);
    const auto current = [&] { return self && self->isStillCurrent(move.generation); };
    // Comes before the check of the view, so the sections shown for the drag are hidden again even
    // when the view has gone or a newer move has taken over.
    if (!move.revealed.empty()) {
        restoreRevealedSections(move.revealed, *move.appState);
        co_await quietSleep(kRevealRestorePause);
    }
    if (!current()) co_return;
    const bool refreshed = co_await move.appState->layoutEditorItemManager().refreshLayoutEditorCache(kEditorCacheRefreshTimeout,
                                                                                         moved);
    if (!current()) co_return;
    // A failed refresh is only logged; stopping here would leave the bars frozen.
    if (!refreshed) {
        log_.error("performEditorMove: unfreezing the layout editor although its post-move cache refresh timed out");
    }
    if (!completeStabilization(move.generation, move.sourceContainer.data())) co_return;
    MenuBarItemImageCache& images = move.appState->layoutEditorImageCache();
    // Pictures come last, after the bars are released, because an item view drops those that
    // arrive while a drag holds its bar.
    images.manualCleanup();
    co_await images.forceUpdateCache(everySection(), std::nullopt);
}

}  // namespace vell
