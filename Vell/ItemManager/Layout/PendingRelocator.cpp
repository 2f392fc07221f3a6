/*
 * Carries out the stored pending relocations during a pass. Each key's current value is parsed,
 * planned by PendingLedger against one snapshot of the bar, and acted on: moved, forgotten,
 * promoted from a wait and planned again, or left alone. An ordinary failure lets the run go on to
 * the next key, whereas a superseded move ends it. The run's recorder is shared with the begin
 * check of each move, which is how the result tells a move that never began from one that failed
 * on the way.
 */
#include "Vell/ItemManager/Layout/PendingRelocator.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Common/MoveAttemptAcceptanceRecorder.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/PendingRelocationValue.h"

namespace vell {

namespace {

using PendingLedger::PendingEntry;
using PendingLedger::PendingMove;

// After a day the item is put back into its section even though its window has not changed.
constexpr Duration kWaitForRelaunchTimeout = std::chrono::hours(24);

MenuBarSectionName pendingEntrySection(const PendingEntry& entry) {
    if (const auto* wait = std::get_if<PendingEntry::WaitForRelaunch>(&entry.kind)) return wait->section;
    return std::get<PendingEntry::Section>(entry.kind).section;
}

// The options of a move of the run: its begin check asks the pass's preflight, then records that a move of the
// run, and the current one, got that far.
MoveOptions pendingMoveOptions(std::function<bool()> preflight,
                               std::shared_ptr<MoveAttemptAcceptanceRecorder> recorder) {
    MoveOptions options;
    options.maxMoveAttempts = 8;
    options.hideCursorAcrossAttempts = true;
    // An empty preflight counts as consent. A refusal leaves both flags as they were, so the run
    // can tell that the move never began. The closure shares ownership of the recorder, which
    // therefore stays valid as long as the options are held.
    options.shouldBegin = [preflight = std::move(preflight), recorder = std::move(recorder)] {
        if (preflight && !preflight()) return false;
        recorder->didAcceptMoveAttempt = true;
        recorder->didAcceptCurrentMove = true;
        return true;
    };
    options.isUserInitiated = false;
    return options;
}

const MenuBarItem* itemWithIdentifier(const std::vector<MenuBarItem>& items, const std::string& identifier) {
    const auto found = std::ranges::find_if(items, [&](const MenuBarItem& item) {
        return item.tag.tagIdentifier() == identifier;
    });
    return found == items.end() ? nullptr : &*found;
}

}  // namespace

// How one run has gone so far.
struct PendingRelocator::Run {
    std::shared_ptr<MoveAttemptAcceptanceRecorder> recorder = std::make_shared<MoveAttemptAcceptanceRecorder>();
    bool movedAny = false;
    bool failedAfterBegin = false;

    // None when a begun move failed, else whether one completed.
    std::optional<bool> result() const {
        // A failure after the begin outranks success: one completed move and one that failed under
        // way give none, not true.
        if (failedAfterBegin) return std::nullopt;
        return movedAny;
    }
};

PendingRelocator::PendingRelocator(Dependencies dependencies)
    : store_(dependencies.store),
      log_(std::move(dependencies.log)),
      bridging_(dependencies.bridging),
      temporarilyShownTags_(std::move(dependencies.temporarilyShownTags)),
      move_(std::move(dependencies.move)),
      reportAutomaticMoveFailure_(std::move(dependencies.reportAutomaticMoveFailure)) {}

// The arguments are taken by value because the coroutine may be suspended in a move while the
// caller's own objects change or go away.
Task<std::optional<bool>> PendingRelocator::relocatePendingItems(std::vector<MenuBarItem> items,
                                                                  ControlItemPair controlItems,
                                                                  std::function<bool()> movePreflight) {
    requireMainActor();
    // With provisional control items the divider's position is not firm enough to judge what is
    // hidden, so the entries stay untouched for a later pass.
    if (!controlItems.isAuthoritative()) {
        log_.debug("relocatePendingItems: skipping for provisional AX-frame correlation");
        co_return false;
    }
    if (store_.pendingRelocations().get().empty()) co_return false;
    // This snapshot serves the whole run; the frames are not read again between moves.
    const PendingLedger::BarState bar = pendingBarState(std::move(items), std::move(controlItems));
    Run run;
    // Each key is read afresh: other work may change the entries while a move is under way.
    const std::map<std::string, std::string> snapshot = store_.pendingRelocations().get();
    // Walking the copy also keeps the loop valid while entries are erased from the store. Only the
    // keys are used; the copied values may be out of date.
    for (const auto& [key, ignored] : snapshot) {
        const auto current = store_.pendingRelocations().get().find(key);
        if (current == store_.pendingRelocations().get().end()) continue;
        auto entry = pendingEntry(key, current->second);
        if (!entry) {
            // A value that cannot be read could never be acted on, so it is dropped rather than
            // met again on each pass.
            forgetPendingRelocation(key);
            continue;
        }
        PendingMove plan = planPendingMove(*entry, bar);
        if (const auto* promotion = std::get_if<PendingMove::PromoteWaitForRelaunch>(&plan.value)) {
            promoteWaitForRelaunch(*entry, promotion->section, bar.items);
            // The entry is now a section entry, for which planMoves cannot ask for another
            // promotion. The branches below rely on that: the last one takes the plan for a skip
            // without checking. An item whose window went from 10 to 12 is thus promoted and moved
            // in the same pass.
            plan = planPendingMove(*entry, bar);
        }
        if (const auto* move = std::get_if<PendingMove::Move>(&plan.value)) {
            const bool isSuperseded =
                co_await movePendingItem(key, pendingEntrySection(*entry), move->item, move->destination, movePreflight, run);
            if (isSuperseded) {
                // Leaving early must still save, or the entries forgotten earlier in the loop
                // would be dropped in memory only.
                store_.savePendingRelocations();
                // Superseded after its begin check, the move may have done part of its work, hence
                // none. Superseded before it, only the earlier moves count: if one of them
                // completed, the answer is true.
                if (run.recorder->didAcceptCurrentMove) co_return std::nullopt;
                co_return run.result();
            }
        } else if (std::holds_alternative<PendingMove::ClearEntry>(plan.value)) {
            forgetPendingRelocation(key);
        } else if (std::get<PendingMove::Skip>(plan.value).reason == PendingMove::SkipReason::waitForRelaunchActive) {
            if (const MenuBarItem* item = itemWithIdentifier(bar.items, key)) {
                log_.debug("relocatePendingItems: skipping " + item->logDescription() +
                           "; waitForRelaunch sentinel active (same windowID)");
            }
        }
    }
    store_.savePendingRelocations();
    co_return run.result();
}

PendingLedger::BarState PendingRelocator::pendingBarState(std::vector<MenuBarItem> items,
                                                           ControlItemPair controlItems) const {
    PendingLedger::BarState bar{std::move(items), std::move(controlItems), {}, {}, {}};
    const std::set<std::string> shown = temporarilyShownTags_();
    bar.activelyShownTags.insert(shown.begin(), shown.end());
    // Read through the bar, since the parameters have been moved from. Every item gets a current
    // frame as well, so planSection does not fall back on the item's own bounds here.
    bar.hiddenBounds = bar.controlItems.hidden.currentBounds(bridging_);
    for (const MenuBarItem& item : bar.items) bar.boundsForWindowID[item.windowID] = item.currentBounds(bridging_);
    return bar;
}

PendingMove PendingRelocator::planPendingMove(const PendingEntry& entry, const PendingLedger::BarState& bar) const {
    // No fallback neighbours are given, so the choice is between the stored return destination and
    // the section's divider.
    return PendingLedger::planMoves(entry, bar, store_.pendingReturnDestinations().get(), {}, WallClock::now(),
                                    kWaitForRelaunchTimeout);
}

// Also for a marker promoted by its age, the log line names the new window: the item is back either way.
void PendingRelocator::promoteWaitForRelaunch(PendingEntry& entry, MenuBarSectionName section,
                                                const std::vector<MenuBarItem>& items) {
    if (const MenuBarItem* item = itemWithIdentifier(items, entry.tagIdentifier)) {
        log_.info("relocatePendingItems: " + item->logDescription() +
                  " has new windowID; clearing waitForRelaunch sentinel");
    }
    // The section key replaces the marker and is saved before any move is tried, so if the move
    // fails, a later pass tries again without waiting. The caller's entry is changed to match, as
    // it is planned again right after.
    store_.pendingRelocations().modify(
        [&](auto& relocations) { relocations[entry.tagIdentifier] = rawValue(section); });
    store_.savePendingRelocations();
    entry.kind = PendingEntry::Section{section};
}

// True only when the move was superseded, which tells the caller to stop. Other failures are
// logged and reported here and give false, so the remaining keys get their turn.
Task<bool> PendingRelocator::movePendingItem(std::string key, MenuBarSectionName section, MenuBarItem item,
                                               MoveDestination destination, std::function<bool()> movePreflight,
                                               Run& run) {
    // The recorder is shared by all moves of the run. Without this reset, a move refused at its
    // begin check would look begun because an earlier one was.
    run.recorder->didAcceptCurrentMove = false;
    const std::string sectionText(logString(section));
    log_.info("Relocating " + item.logDescription() + " back to " + sectionText + " after app relaunch");
    // The exception is kept beyond the handlers because C++ does not allow co_await inside a catch
    // block, and the report below has to be awaited.
    std::exception_ptr failure;
    try {
        co_await move_(item, destination, pendingMoveOptions(std::move(movePreflight), run.recorder));
        // Reached only when the move completed; after a failure the entry stays for a later pass.
        forgetPendingRelocation(key);
        run.movedAny = true;
        co_return false;
    } catch (const EventError& error) {
        // Supersession means the pass is out of date, not that the item cannot be moved, so it is
        // not reported as a failure.
        if (error.kind() == EventError::Kind::moveSuperseded) {
            log_.debug("Stopping stale pending-item relocations before moving " + item.logDescription());
            co_return true;
        }
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    log_.error("Failed to relocate " + item.logDescription() + " back to " + sectionText + ": " +
               errorDescription(failure));
    // A move that failed before its begin check passed does not count here, so the run can still
    // answer true or false.
    if (run.recorder->didAcceptCurrentMove) run.failedAfterBegin = true;
    co_await reportAutomaticMoveFailure_(item, destination, section, failure, "pending item restoration");
    co_return false;
}

// Both maps use the same key. A return destination left behind would steer a later entry for the
// same item to an outdated neighbour. Saving is left to relocatePendingItems, which does it once
// for the whole run.
void PendingRelocator::forgetPendingRelocation(const std::string& key) {
    store_.pendingRelocations().modify([&](auto& relocations) { relocations.erase(key); });
    store_.pendingReturnDestinations().modify([&](auto& destinations) { destinations.erase(key); });
}

}  // namespace vell
