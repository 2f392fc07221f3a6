/*
 * Moves temporarily shown items back to where they came from and decides what becomes of those
 * that resist. A pass takes the whole shown list, reads the current items once and works through
 * the records; each ends as finished, to be retried at once, or to be retried in a later pass.
 * Records for a later pass return to the shown list, and an unforced pass starts a timer for them.
 * Counters on the shared records carry over from pass to pass and bound the retries.
 */
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Common/ListText.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vell {

namespace {

using namespace std::chrono_literals;

constexpr Duration kPauseBeforeRehideFromShow = 50ms;
constexpr Duration kPauseBeforeRehide = 250ms;
constexpr Duration kRehidePointerWatchdog = 30s;
constexpr double kRehideRetryInterval = 3.0;
// With these limits the first pass can make attempts 1, 2 and 3 on an item. Attempts 4 to 8 each
// take a further pass, and the 9th failure ends the retries.
constexpr std::int64_t kImmediateRehideRetries = 2;
constexpr std::int64_t kRehideAttemptsBeforeRelaunchWait = 9;
constexpr std::int64_t kNotFoundAttemptsBeforeGivingUp = 10;

std::string flagText(bool flag) { return flag ? "true" : "false"; }

std::string tagList(const std::vector<TemporaryShows::SharedContext>& contexts) {
    std::vector<std::string> tags;
    for (const auto& context : contexts) tags.push_back(context->tag.description());
    return quotedList(tags);
}

}  // namespace

// Does nothing when the list is empty or, unless forced, when waitsBeforeRehiding has set a new
// timer. A forced pass skips the checks for open interfaces, user input and the grace interval.
Task<void> TemporaryShows::rehideTemporarilyShownItems(bool force, bool isCalledFromTemporarilyShow) {
    requireMainActor();
    InputSuspension* const input = inputSuspension_();
    if (!input) {
        // The records stay in the list here, because it is emptied only further down.
        log_.error("Missing AppState, so not rehiding");
        co_return;
    }
    if (shownItems_.empty()) co_return;
    log_.debug("rehideTemporarilyShownItems: started (force=" + flagText(force) +
               ", isCalledFromTemporarilyShow=" + flagText(isCalledFromTemporarilyShow) + ")");
    if (!force && waitsBeforeRehiding()) co_return;

    // Taken before the first await: a show that starts meanwhile finds none to rehide.
    std::vector<SharedContext> work = shownItems_;
    shownItems_.clear();
    const std::vector<MenuBarItem> items =
        co_await reader_.currentItems(std::nullopt, MenuBarWindowListOption::activeSpace, true);
    // Scoped objects hold the input suspension, the cursor and the bulk-apply flag, so they are
    // released on an early exit or exception as well.
    InputSuspended inputSuspended(*input);
    std::vector<SharedContext> kept;
    co_await sleepUnlessCancelled(isCalledFromTemporarilyShow ? kPauseBeforeRehideFromShow : kPauseBeforeRehide);

    log_.debug("Rehiding temporarily shown items");
    // The watchdog limit is passed along with the hiding; the guard on the next line shows the
    // cursor again when the pass ends.
    MouseHelpers::hideCursor(kRehidePointerWatchdog);
    const MouseHelpers::CursorShownOnExit cursorShown;
    const ProfileApplyState::BulkApplyRaised bulkApplyRaised(profileState_);
    while (!work.empty()) {
        // Works from the back, so the item shown last goes back first. A record to be retried at
        // once is pushed onto the same end and is therefore the very next one tried.
        SharedContext context = work.back();
        work.pop_back();
        // The item list is the one read before the first move; it is not read again between items
        // or retries.
        switch (co_await rehideTemporarilyShownItem(*context, items)) {
            case RehideOutcome::finished: break;
            case RehideOutcome::retryAtOnce: work.push_back(std::move(context)); break;
            case RehideOutcome::retryNextPass: kept.push_back(std::move(context)); break;
        }
    }

    layout_.savePendingRelocations();
    if (kept.empty()) {
        log_.debug("All items were successfully rehidden");
        co_return;
    }
    log_.error("Some items failed to rehide; keeping in context for retry: " + tagList(kept));
    // Appended rather than assigned, since a show may have added records of its own while this
    // pass was awaiting.
    shownItems_.insert(shownItems_.end(), kept.begin(), kept.end());
    // After a forced pass the kept records stay in the list, but no timer is started for them
    // here.
    if (!force) runRehideTimer(kRehideRetryInterval);
}

// Finished means that the record is dropped, not that the item is back: it is also the answer when
// no destination can be resolved or the attempts have run out. The pending return is forgotten
// only after a successful move, so in the other cases the stored data stays for later recovery.
Task<TemporaryShows::RehideOutcome> TemporaryShows::rehideTemporarilyShownItem(
    TemporarilyShownItemContext& context, std::span<const MenuBarItem> items) {
    const MenuBarItem* const found = MenuBarItem::first(context.tag, context.sourcePID, items);
    if (!found) co_return missingTemporarilyShownItem(context);
    const MenuBarItem item = *found;
    const auto destination = resolveReturnDestination(context, items);
    if (!destination) {
        log_.error("Could not resolve return destination for " + item.logDescription() +
                   "; item will remain in visible section until next cache cycle handles pendingRelocations");
        co_return RehideOutcome::finished;
    }
    std::exception_ptr failure;
    try {
        co_await move_(item, *destination, context.displayID, true, temporaryShowMoveOptions());
    } catch (...) {
        failure = std::current_exception();
    }
    const std::string key = context.tag.tagIdentifier();
    if (!failure) {
        forgetPendingReturn(key);
        co_return RehideOutcome::finished;
    }
    ++context.rehideAttempts;
    log_.warning("Attempt " + std::to_string(context.rehideAttempts) + " to rehide " + item.logDescription() +
                 " failed with error: " + errorDescription(failure));
    // The count has already been raised: failures 1 and 2 retry at once, 3 to 8 wait for the next
    // pass, and 9 falls through to the marker below.
    if (context.rehideAttempts <= kImmediateRehideRetries) co_return RehideOutcome::retryAtOnce;
    if (context.rehideAttempts < kRehideAttemptsBeforeRelaunchWait) co_return RehideOutcome::retryNextPass;
    layout_.pendingRelocations().modify([&](auto& relocations) {
        // Replaces the pending relocation with a marker made from the present window ID, so that a
        // relaunched item can be told apart by its new one.
        relocations[key] = waitForRelaunchMarker_(item.windowID, context.originalSection, WallClock::now());
    });
    layout_.savePendingRelocations();
    log_.error("Giving up rehide for " + item.logDescription() + " after " + std::to_string(context.rehideAttempts) +
               " total attempts; marked waitForRelaunch; relocatePendingItems will retry only after app relaunch "
               "(new windowID)");
    co_return RehideOutcome::finished;
}

// An item that is not listed may merely be on another space, so its record is kept for nine misses
// and dropped at the tenth. If its source process has ended, the record is dropped at once without
// counting a miss.
TemporaryShows::RehideOutcome TemporaryShows::missingTemporarilyShownItem(
    TemporarilyShownItemContext& context) {
    const std::string tag = context.tag.description();
    // A process ID of 0 stands for no known process, so its liveness is not asked.
    if (context.sourcePID > 0 && platform_.workspace().processLiveness(context.sourcePID) == ProcessLiveness::gone) {
        log_.debug("Dropping temporarily shown item " + tag + " after its source process (" +
                   std::to_string(context.sourcePID) + ") terminated");
        return RehideOutcome::finished;
    }
    ++context.notFoundAttempts;
    log_.debug("Missing temporarily shown item " + tag + " on active space (not-found attempt " +
               std::to_string(context.notFoundAttempts) + "); will retry");
    if (context.notFoundAttempts < kNotFoundAttemptsBeforeGivingUp) return RehideOutcome::retryNextPass;
    log_.warning("Giving up in-memory retry for " + tag + " after " + std::to_string(context.notFoundAttempts) +
                 " not-found attempts; pendingRelocations will handle recovery");
    return RehideOutcome::finished;
}

}  // namespace vell
