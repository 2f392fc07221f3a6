/*
 * Runs the stages of a bulk apply in order and holds what they share: the check before each move,
 * the handling of failed moves and the ways a batch can end. Data travels in one ApplyRunState,
 * where the move callbacks note what happened and the ending steps read it. A batch that is
 * interrupted or abandoned settles the profile state first, then clears the bulk flag, gives the
 * pointer back and lowers the restoring flags.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Platform.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/ItemManager/EventError.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"

#include <algorithm>

namespace vell {

bool MenuBarItemManager::shouldContinueAutomaticBatch(ApplyRunState& run) {
    // After a move of its own, any other move since means the person rearranged the bar meanwhile.
    if (run.preflight.didFinishMove) {
        if (lastMoveOperationTimestamp.get() != run.preflight.expectedTimestamp) return false;
    } else if (!run.isCurrent()) {
        return false;
    }
    // Modifier keys and pointer input hold back automatic applies only; one that was asked for
    // goes on regardless.
    if (!run.isAutomatic) return true;
    EventSystem& events = platform_.events();
    if (!MoveEngine::isModifierKeyHeld(events) && !MoveEngine::hasPointerInputSince(events, run.inputPauseThreshold)) {
        return true;
    }
    // Tells handleBatchInterruption that input was the cause. The other refusals leave it false
    // and so count as superseded.
    run.inputResumed = true;
    return false;
}

// Called while the move still holds its gate, so the timestamp is taken before another move can
// change it. The next check compares against this value.
void MenuBarItemManager::markBatchMoveFinished(ApplyRunState& run) {
    run.preflight = {.didFinishMove = true, .expectedTimestamp = lastMoveOperationTimestamp.get()};
}

void MenuBarItemManager::handleBatchInterruption(ApplyRunState& run) {
    if (run.inputResumed) {
        log_.info("applyProfileLayout: physical input resumed between moves; deferring the automatic remainder");
        // Only a profile apply is armed with a snapshot, so a saved-order apply has nothing to
        // roll back. After a user's move, in the other branch, the armed profile stays and the
        // apply is just marked finished.
        if (run.source == ApplySource::profile) rollbackAbortedProfileApply(run.runToken);
    } else {
        log_.info("applyProfileLayout: user move superseded the automatic plan; leaving the user's arrangement "
                  "authoritative");
        finishProfileApply(run.source, run.items);
    }
    schedulePostApplyRefresh();
}

void MenuBarItemManager::abandonRemainingApply(ApplyRunState& run, std::optional<std::string_view> reason) {
    // One more move is counted as unenacted before the outcome is recorded, so the record includes
    // it.
    ++run.unenactedMoves;
    if (reason) log_.warning("applyProfileLayout: " + std::string(*reason) + "; abandoning the remaining apply");
    recordBulkApplyOutcome(run.unenactedMoves, true);
    finishProfileApply(run.source, run.items);
    schedulePostApplyRefresh();
}

void MenuBarItemManager::restorePointerAfterBatch(ApplyRunState& run) {
    // Later calls do nothing, so the pointer is not warped a second time after the person has it
    // back.
    if (run.pointerRestored) return;
    run.pointerRestored = true;
    // Looks back exactly as far as the batch has lasted. If it began 3 seconds ago, input from 2
    // seconds ago keeps the pointer where it is, while input from 5 seconds ago does not count and
    // the saved location is restored.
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
    // The report is detached and may outlive the run, so it is given its own values and no
    // reference to the run.
    reportAutomaticMoveFailureDetached(std::move(item), std::move(destination), section, std::move(error),
                                       run.source == ApplySource::savedOrder ? "the saved layout"
                                                                             : "the active profile");
}

MoveOptions MenuBarItemManager::profileLayoutMoveOptions(ApplyRunState& run) {
    MoveOptions options;
    options.maxMoveAttempts = 8;
    options.hideCursorAcrossAttempts = true;
    // Both callbacks keep a reference to the run, so it has to outlive the move that uses these
    // options.
    options.shouldBegin = [this, &run] { return shouldContinueAutomaticBatch(run); };
    options.didFinishWhileHoldingGate = [this, &run] { markBatchMoveFinished(run); };
    options.isUserInitiated = false;
    return options;
}

// Hands the failure back as a value, null meaning success. A coroutine cannot await inside a catch
// handler, so this lets the caller await further work while dealing with the error.
Task<std::exception_ptr> MenuBarItemManager::moveForProfileLayout(ApplyRunState& run, MenuBarItem item,
                                                                  MoveDestination destination) {
    try {
        auto moving = move(std::move(item), std::move(destination), std::nullopt, true, profileLayoutMoveOptions(run));
        co_await std::move(moving);
        co_return nullptr;
    } catch (...) {
        co_return std::current_exception();
    }
}

// The failure must not be null, as rethrowing a null exception_ptr is undefined.
bool MenuBarItemManager::isMoveSuperseded(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EventError& error) {
        return error.kind() == EventError::Kind::moveSuperseded;
    } catch (...) {
        return false;
    }
}

void MenuBarItemManager::recordProfileLayoutMoveFailure(const MenuBarItem& item, const std::exception_ptr& failure) {
    // A round trip that timed out or went unanswered was counted by the move transaction already.
    try {
        std::rethrow_exception(failure);
    } catch (const EventError& error) {
        using Kind = EventError::Kind;
        if (error.kind() == Kind::eventOperationTimeout || error.kind() == Kind::itemResponseTimeout ||
            error.kind() == Kind::ownerUnresponsive) {
            return;
        }
    } catch (...) {
    }
    // Reached by the other EventError kinds and also by exceptions of any other type, which the
    // empty handler above lets through.
    failureLedger->recordFailure(item, true, ContinuousClock::now());
}

void MenuBarItemManager::endProfileLayoutBatch(ApplyRunState& run) {
    clearBulkApplyInProgress();
    restorePointerAfterBatch(run);
    endRestoringItemOrder();
}

MenuBarItemManager::ProfileLayoutStage MenuBarItemManager::endInterruptedProfileLayoutRun(ApplyRunState& run) {
    handleBatchInterruption(run);
    endProfileLayoutBatch(run);
    return ProfileLayoutStage::ended;
}

MenuBarItemManager::ProfileLayoutStage MenuBarItemManager::abandonProfileLayoutRun(
    ApplyRunState& run, std::optional<std::string_view> reason) {
    abandonRemainingApply(run, reason);
    endProfileLayoutBatch(run);
    return ProfileLayoutStage::ended;
}

// Each phase returns the stage to go on with. The checks run forward only, so a plan that returns
// perItemFallback skips both divider phases, and ended matches none of them. A phase that named an
// earlier stage would end the run without doing it.
Task<void> MenuBarItemManager::runProfileLayoutPhases(ApplyRunState& run) {
    auto planning = planProfileLayout(run);
    ProfileLayoutStage stage = co_await std::move(planning);
    if (stage == ProfileLayoutStage::hiddenDivider) {
        auto phase = runHiddenDividerPhase(run);
        stage = co_await std::move(phase);
    }
    if (stage == ProfileLayoutStage::alwaysHiddenDivider) {
        auto phase = runAlwaysHiddenDividerPhase(run);
        stage = co_await std::move(phase);
    }
    if (stage == ProfileLayoutStage::perItemFallback) {
        auto phase = runPerItemFallback(run);
        stage = co_await std::move(phase);
    }
    if (stage == ProfileLayoutStage::sectionMoves) {
        auto phase = runSectionMovePhase(run);
        co_await std::move(phase);
    }
}

}  // namespace vell
