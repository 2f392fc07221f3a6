/*
 * Decides what happens after a menu bar item's move has failed. The item cache is refreshed first,
 * since the item may have arrived in spite of the error; if so, the move is recorded and no alert
 * is shown. An item stuck at x = -1 gets one rescue and one retry, and what still fails ends in an
 * alert. handleFailedMove, rescueAndRetry and presentFailure serve a single-item move and hand it
 * on to runPostMoveFinish, whereas recoverGroupMember follows the same steps for one member of a
 * group and returns to the group's loop.
 */
#include "Vell/UI/Layout/LayoutBarPaddingView.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"
#include "Vell/ItemManager/TemporaryShow/TemporarilyShownItemContext.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutEditorMoveHost.h"

#include <algorithm>

namespace vell {

// The alert of one failed move and what its report notes of the case.
struct LayoutBarPaddingView::FailureNotice {
    Alert alert;
    std::exception_ptr error;
    // Goes into the diagnostic report only; the alert's text does not show it.
    std::optional<std::string> note;
};

namespace {

// In seconds, as quietSleep takes it. It is waited out before the cache is read again.
constexpr double kRescuePause = 0.25;

// The system's alert for an error: its description over its recovery suggestion; any other error's text alone.
Alert standardErrorAlert(const std::exception_ptr& error, Workspace& workspace) {
    // An exception_ptr can only be examined by rethrowing it. The handlers run from the most
    // specific to the least, so an EventError keeps its recovery suggestion.
    try {
        std::rethrow_exception(error);
    } catch (const EventError& eventError) {
        return LayoutBarPaddingView::warningAlert(eventError.errorDescription(workspace),
                                                  eventError.recoverySuggestion(workspace).value_or(""));
    } catch (const std::exception& other) {
        return LayoutBarPaddingView::warningAlert(other.what(), "");
    } catch (...) {
        return LayoutBarPaddingView::warningAlert(localized("The operation couldn't be completed."), "");
    }
}

// Each section has a whole sentence of its own to be localised. Whatever is neither always-hidden
// nor hidden gets the wording for the visible section.
std::string rescueFailureMessage(const MenuBarItem& item, MenuBarSectionName section, Workspace& workspace) {
    const char* format = section == MenuBarSectionName::alwaysHidden ? "Couldn't move %@ to the always-hidden section."
                         : section == MenuBarSectionName::hidden     ? "Couldn't move %@ to the hidden section."
                                                                     : "Couldn't move %@ to the visible section.";
    return formatLocalized(localized(format), item.displayName(workspace));
}

Alert rescueFailureAlert(const MenuBarItem& item, MenuBarSectionName section, Workspace& workspace) {
    return LayoutBarPaddingView::warningAlert(rescueFailureMessage(item, section, workspace),
                        localized("The item was left in the visible section so it isn't stuck offscreen. Try "
                                  "dragging it again in a moment."));
}

Alert dividerMissingAlert() {
    return LayoutBarPaddingView::warningAlert(localized("Couldn't move the item right now."),
                        formatLocalized(localized("%@ can't locate its hidden-section divider right now. It is "
                                                  "attempting recovery in the background \u2014 try again in a few "
                                                  "seconds."),
                                        displayName()));
}

// The error must not be null, because rethrowing a null exception_ptr is undefined. Both callers
// have ruled out a null retryError before they ask.
bool isEventError(const std::exception_ptr& error, EventError::Kind kind) {
    try {
        std::rethrow_exception(error);
    } catch (const EventError& eventError) {
        return eventError.kind() == kind;
    } catch (...) {
        return false;
    }
}

// Where the item stands in the list: by its window, else by its tag.
std::optional<std::size_t> positionOf(const MenuBarItem& item, std::span<const MenuBarItem> items) {
    // The tag is only tried when no entry has the same window, so an item whose window has been
    // replaced can still be found. If several entries match, the first one counts.
    auto found = std::ranges::find_if(items, [&](const MenuBarItem& other) { return other.windowID == item.windowID; });
    if (found == items.end()) {
        found = std::ranges::find_if(items, [&](const MenuBarItem& other) { return other.tag.isSameTag(item.tag); });
    }
    if (found == items.end()) return std::nullopt;
    return static_cast<std::size_t>(found - items.begin());
}

// The item's move, awaited; its error, or none when it returned.
Task<std::exception_ptr> moveCatching(MenuBarItemManager& items, const MenuBarItem& item,
                                      const MoveDestination& destination, MoveOptions options) {
    // Returning the error as a value lets the callers go on awaiting in their error branches,
    // which a catch handler would forbid. Cancellation comes back as an error too. The item and
    // destination are held by reference, so the caller must keep them alive until the move has
    // been awaited.
    try {
        co_await items.move(item, destination, std::nullopt, true, std::move(options));
    } catch (...) {
        co_return std::current_exception();
    }
    co_return nullptr;
}

}  // namespace

Alert LayoutBarPaddingView::warningAlert(std::string message, std::string informative) {
    Alert alert;
    alert.alertStyle = AlertStyle::warning;
    alert.messageText = std::move(message);
    alert.informativeText = std::move(informative);
    alert.addButton(localized("OK"));
    return alert;
}

// Judges the position by neighbours in the given list. In the list A, B, C, item C is right of B
// because 2 == 1 + 1, and A is left of B because 0 + 1 == 1. One item in between is enough to fail
// the test, and so is an item or target that the list lacks.
bool LayoutBarPaddingView::didReachIntendedPosition(const MenuBarItem& item, const MoveDestination& destination,
                                                    std::span<const MenuBarItem> items) {
    const std::optional<std::size_t> k = positionOf(item, items);
    if (!k) return false;
    // Next to a control item, being in the list at all is enough; the exact neighbour is not
    // compared.
    if (destination.targetItem().tag.isControlItem()) return true;
    const std::optional<std::size_t> j = positionOf(destination.targetItem(), items);
    if (!j) return false;
    return destination.side == MoveDestination::Side::rightOfItem ? *k == *j + 1 : *k + 1 == *j;
}

// Reads the cached items of this bar's section, so the callers refresh the cache first. An item
// that landed in another section is not in that list and counts as not arrived.
bool LayoutBarPaddingView::hasReachedIntendedPosition(const MenuBarItem& item, const MoveDestination& destination,
                                                      MenuBarItemManager& items) const {
    const auto& shown = items.temporaryShows().shownItems();
    const bool isShownForAWhile =
        std::ranges::any_of(shown, [&](const auto& context) { return context->tag.isSameTag(item.tag); });
    // An item that is being shown temporarily has not settled in a hidden section, whatever the
    // cache says.
    if (isShownForAWhile && section_ != MenuBarSectionName::visible) return false;
    return didReachIntendedPosition(item, destination, items.itemCache.get().items(section_));
}

bool LayoutBarPaddingView::isBlocked(const MenuBarItem& item, LayoutEditorMoveHost& appState) {
    const std::optional<Rect> frame = appState.layoutEditorItemManager().reader().bridging().cgsGetScreenRectForWindow(item.windowID);
    // Only an x of exactly -1 counts as blocked. A window without a frame is treated as not
    // blocked, so it goes to the alert and not to the rescue.
    return frame && frame->origin.x == -1.0;
}

// Null while this view is not visible, so that the alert gets no window to attach to as a sheet.
QWidget* LayoutBarPaddingView::sheetWindow() const { return isVisible() ? window() : nullptr; }

// Takes over a single-item move that threw. Each wait is followed by a current() test, because the
// watchdog may have ended the move or the view may be gone by then. The order of the checks
// matters: arrival is tested before the blocked state, so an item that is already in place is not
// rescued out of it.
Task<void> LayoutBarPaddingView::handleFailedMove(EditorMove move, std::exception_ptr error) {
    const QPointer<LayoutBarPaddingView> self(this);
    const auto current = [&] { return self && self->isStillCurrent(move.generation); };
    if (!current()) co_return;
    log_.error("Error moving menu bar item: " + errorDescription(error));
    co_await quietSleep(kRescuePause);
    if (!current()) co_return;
    MenuBarItemManager& items = move.appState->layoutEditorItemManager();
    co_await items.refreshLayoutEditorCache(kEditorCacheRefreshTimeout, false);
    if (!current()) co_return;
    if (hasReachedIntendedPosition(move.item, move.destination, items)) {
        log_.info("Move verification failed but " + move.item.logDescription() + " reached intended position in " +
                  std::string(logString(section_)) + "; suppressing alert");
        recordUserMove(move.item, *move.appState);
        co_await runPostMoveFinish(std::move(move), true);
        co_return;
    }
    const bool blocked = isBlocked(move.item, *move.appState);
    if (!current()) co_return;
    if (blocked) {
        co_await rescueAndRetry(std::move(move));
        co_return;
    }
    // Built before the call: a braced temporary among a coroutine's arguments is destroyed twice by this compiler.
    FailureNotice notice{.alert = standardErrorAlert(error, source_.workspace()), .error = error, .note = std::nullopt};
    // A missing divider explains the failure better than the error does, so its alert and note
    // replace the standard ones. The report still carries the original error.
    if (items.areControlItemsMissing().get()) {
        notice.alert = dividerMissingAlert();
        notice.note = "The hidden-section divider could not be located; recovery was started in the background.";
    }
    co_await presentFailure(std::move(move), std::move(notice));
}

// Makes a single attempt: rescue the item, wait, refresh the cache and repeat the move to the same
// destination. A second failure goes to the alert and not back to handleFailedMove, so the two
// can't loop.
Task<void> LayoutBarPaddingView::rescueAndRetry(EditorMove move) {
    const QPointer<LayoutBarPaddingView> self(this);
    const auto current = [&] { return self && self->isStillCurrent(move.generation); };
    MenuBarItemManager& items = move.appState->layoutEditorItemManager();
    log_.warning(move.item.logDescription() + " is blocked (x=-1); attempting one rescue-and-retry before alerting");
    co_await items.rescueBlockedItem(move.item);
    if (!current()) co_return;
    co_await quietSleep(kRescuePause);
    if (!current()) co_return;
    co_await items.refreshLayoutEditorCache(kEditorCacheRefreshTimeout, false);
    if (!current()) co_return;
    const std::exception_ptr retryError = co_await moveCatching(items, move.item, move.destination, editorMoveOptions());
    if (!retryError) {
        if (!current()) co_return;
        // The retry has placed the item for good, so it must no longer be listed as temporarily
        // shown; otherwise hasReachedIntendedPosition would keep denying its arrival in a hidden
        // section.
        items.removeTemporarilyShownItem(move.item.tag);
        bool moved = co_await stabilizeMove(move.item, move.destination, section_, move.appState, move.generation);
        // Confirming the placement takes time, so a move that was replaced or timed out meanwhile
        // does not count as moved.
        moved = moved && current();
        if (moved) recordUserMove(move.item, *move.appState);
        co_await runPostMoveFinish(std::move(move), moved);
        co_return;
    }
    // An open menu is a passing state, so the move finishes as not done, without an alert.
    if (isEventError(retryError, EventError::Kind::menuTrackingActive)) {
        if (!self) co_return;
        log_.info("Rescue-and-retry deferred, a menu bar item menu was open");
        co_await runPostMoveFinish(std::move(move), false);
        co_return;
    }
    if (!current()) co_return;
    log_.error("Rescue-and-retry failed for " + move.item.logDescription() + ": " + errorDescription(retryError));
    FailureNotice notice{.alert = rescueFailureAlert(move.item, section_, source_.workspace()),
                         .error = retryError,
                         .note = "The item was stuck at x=-1; a rescue to the visible section and one retry of the "
                                 "move also failed."};
    co_await presentFailure(std::move(move), std::move(notice));
}

// A sheet lets the chain go on at once; a modal alert holds it until the person answers.
Task<void> LayoutBarPaddingView::presentFailure(EditorMove move, FailureNotice notice) {
    const QPointer<LayoutBarPaddingView> self(this);
    MoveFailureDiagnosticReport::Failure failure{.item = move.item,
                                                 .destination = move.destination,
                                                 .expectedSection = section_,
                                                 .error = notice.error,
                                                 .note = notice.note};
    // The report is gathered before the alert appears, since the alert offers to save it.
    MoveFailureDiagnosticReport report =
        co_await move.appState->moveFailureReport(std::move(failure));
    if (!self || !isStillCurrent(move.generation)) co_return;
    MoveFailureDiagnosticReport::presentSaveAlert(std::move(notice.alert), sheetWindow(), std::move(report),
                                                  source_.workspace());
    // A modal alert runs an event loop of its own, in which this view may be destroyed, so self is
    // tested once more.
    if (!self) co_return;
    co_await runPostMoveFinish(std::move(move), false);
}

// Takes its arguments by value, so they stay valid in the coroutine across its waits. It has no
// result: performGroupMove goes on with the next member whatever happened here, once it has
// checked that the move is still current. The passed error is used only for the alert at the end.
Task<void> LayoutBarPaddingView::recoverGroupMember(MenuBarItem item, MoveDestination destination,
                                                    std::exception_ptr error, std::shared_ptr<LayoutEditorMoveHost> appState) {
    const QPointer<LayoutBarPaddingView> self(this);
    MenuBarItemManager& items = appState->layoutEditorItemManager();
    co_await quietSleep(kRescuePause);
    co_await items.cacheItemsRegardless(std::nullopt, editorCachePassOptions());
    if (!self) co_return;
    if (hasReachedIntendedPosition(item, destination, items)) {
        log_.info("Move verification failed but " + item.logDescription() + " reached intended position in " +
                  std::string(logString(section_)) + "; suppressing alert");
        recordUserMove(item, *appState);
        co_return;
    }
    if (isBlocked(item, *appState)) {
        log_.warning(item.logDescription() + " is blocked (x=-1); attempting one rescue-and-retry before alerting");
        co_await items.rescueBlockedItem(item);
        co_await quietSleep(kRescuePause);
        co_await items.cacheItemsRegardless(std::nullopt, editorCachePassOptions());
        const std::exception_ptr retryError = co_await moveCatching(items, item, destination, editorMoveOptions());
        if (!self) co_return;
        if (!retryError) {
            recordUserMove(item, *appState);
            co_await stabilizeMove(item, destination, section_, appState, stabilizationGeneration_);
        } else if (isEventError(retryError, EventError::Kind::menuTrackingActive)) {
            log_.info("Rescue-and-retry deferred, a menu bar item menu was open");
        } else {
            log_.error("Rescue-and-retry failed for " + item.logDescription() + ": " + errorDescription(retryError));
            // Group alerts are modal and come without a diagnostic report, so the remaining
            // members wait until the person has answered.
            rescueFailureAlert(item, section_, source_.workspace()).runModal();
        }
        co_return;
    }
    // As with a single item, a missing divider takes precedence over the error's own text.
    Alert alert =
        items.areControlItemsMissing().get() ? dividerMissingAlert() : standardErrorAlert(error, source_.workspace());
    alert.runModal();
}

}  // namespace vell
