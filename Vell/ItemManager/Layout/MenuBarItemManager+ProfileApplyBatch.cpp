#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Platform.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"

#include <algorithm>

namespace vell {

bool MenuBarItemManager::shouldContinueAutomaticBatch(ApplyRunState& run) {
    // After a move of its own, any other move since means the person rearranged the bar meanwhile.
    if (run.preflight.didFinishMove) {
        if (lastMoveOperationTimestamp.get() != run.preflight.expectedTimestamp) return false;
    } else if (!run.isCurrent()) {
        return false;
    }
    if (!run.isAutomatic) return true;
    EventSystem& events = platform_.events();
    if (!MoveEngine::isModifierKeyHeld(events) && !MoveEngine::hasPointerInputSince(events, run.inputPauseThreshold)) {
        return true;
    }
    run.inputResumed = true;
    return false;
}

void MenuBarItemManager::markBatchMoveFinished(ApplyRunState& run) {
    run.preflight = {.didFinishMove = true, .expectedTimestamp = lastMoveOperationTimestamp.get()};
}

void MenuBarItemManager::handleBatchInterruption(ApplyRunState& run) {
    if (run.inputResumed) {
        log_.info("applyProfileLayout: physical input resumed between moves; deferring the automatic remainder");
        if (run.source == ApplySource::profile) rollbackAbortedProfileApply(run.runToken);
    } else {
        log_.info("applyProfileLayout: user move superseded the automatic plan; leaving the user's arrangement "
                  "authoritative");
        finishProfileApply(run.source, run.items);
    }
    schedulePostApplyRefresh();
}

void MenuBarItemManager::abandonRemainingApply(ApplyRunState& run, std::optional<std::string_view> reason) {
    ++run.unenactedMoves;
    if (reason) log_.warning("applyProfileLayout: " + std::string(*reason) + "; abandoning the remaining apply");
    recordBulkApplyOutcome(run.unenactedMoves, true);
    finishProfileApply(run.source, run.items);
    schedulePostApplyRefresh();
}

void MenuBarItemManager::restorePointerAfterBatch(ApplyRunState& run) {
    if (run.pointerRestored) return;
    run.pointerRestored = true;
    const Duration elapsed = std::max(ContinuousClock::now() - run.batchStart, Duration::zero());
    if (MoveEngine::hasPointerInputSince(platform_.events(), elapsed)) {
        log_.debug("Profile layout: preserving physical pointer movement made during the batch");
    } else if (run.savedPointerLocation) {
        MouseHelpers::warpCursor(*run.savedPointerLocation);
    }
    MouseHelpers::showCursor();
}

void MenuBarItemManager::scheduleAutomaticMoveFailureReport(const ApplyRunState& run, std::exception_ptr error,
                                                            MenuBarItem item, std::optional<MoveDestination> destination,
                                                            std::optional<MenuBarSectionName> section) {
    if (!run.isAutomatic) return;
    reportAutomaticMoveFailureDetached(std::move(item), std::move(destination), section, std::move(error),
                                       run.source == ApplySource::savedOrder ? "the saved layout"
                                                                             : "the active profile");
}

}  // namespace vell
