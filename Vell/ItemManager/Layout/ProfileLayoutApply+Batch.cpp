/*
 * Runs one profile-layout apply from planning to its last phase, and holds the steps the phases
 * share. Each phase returns the stage to run next, and all of them read and update one
 * ApplyRunState passed by reference. Before a move, a phase asks whether the run may go on; a
 * failed move comes back as a value, so the phase can tell an interruption from an ordinary
 * failure. An ending settles the profile apply state first, then closes the batch, which gives the
 * pointer back.
 */
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Platform.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"

#include <algorithm>

namespace vell {

// Until a move of this run has finished, the answer rests on run.isCurrent(); from then on the
// global move timestamp must still equal the one stored by markBatchMoveFinished.
bool ProfileLayoutApply::shouldContinueAutomaticBatch(ApplyRunState& run) {
    requireMainActor();
    // After a move of its own, any other move since means the person rearranged the bar meanwhile.
    if (run.preflight.didFinishMove) {
        if (dependencies_.moves.lastMoveOperationTimestamp().get() != run.preflight.expectedTimestamp) return false;
    } else if (!run.isCurrent()) {
        return false;
    }
    // Held modifier keys and fresh pointer input stop automatic runs only; any other run goes on
    // regardless of them.
    if (!run.isAutomatic) return true;
    EventSystem& events = dependencies_.platform.events();
    if (!MoveEngine::isModifierKeyHeld(events) && !MoveEngine::hasPointerInputSince(events, run.inputPauseThreshold)) {
        return true;
    }
    // This flag is how handleBatchInterruption tells resumed input from a foreign move, as both
    // return false here.
    run.inputResumed = true;
    return false;
}

// Takes the timestamp as it stands after the run's own move as the new baseline. Without it, the
// next check would compare against the state before that move and take the run's own work for
// someone else's.
void ProfileLayoutApply::markBatchMoveFinished(ApplyRunState& run) {
    requireMainActor();
    run.preflight = {.didFinishMove = true,
                     .expectedTimestamp = dependencies_.moves.lastMoveOperationTimestamp().get()};
}

// Resumed input rolls a profile apply back and leaves a saved-order apply neither rolled back nor
// finished. A foreign move instead finishes the apply, so the arrangement now on the bar is
// accepted.
void ProfileLayoutApply::handleBatchInterruption(ApplyRunState& run) {
    requireMainActor();
    if (run.inputResumed) {
        dependencies_.log.info(
            "applyProfileLayout: physical input resumed between moves; deferring the automatic remainder");
        if (run.source == ApplySource::profile) {
            dependencies_.profileApplyState.rollbackAbortedProfileApply(run.runToken);
        }
    } else {
        dependencies_.log.info(
            "applyProfileLayout: user move superseded the automatic plan; leaving the user's arrangement "
            "authoritative");
        dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
    }
    schedulePostApplyRefresh();
}

void ProfileLayoutApply::abandonRemainingApply(ApplyRunState& run, std::optional<std::string_view> reason) {
    requireMainActor();
    // Counts the work being dropped as one more unenacted move before the outcome is recorded, so
    // an abandoned run reports at least 1; after two failed moves it reports 3.
    ++run.unenactedMoves;
    if (reason) {
        dependencies_.log.warning("applyProfileLayout: " + std::string(*reason) + "; abandoning the remaining apply");
    }
    dependencies_.batches.recordBulkApplyOutcome(run.unenactedMoves, true);
    dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
    schedulePostApplyRefresh();
}

void ProfileLayoutApply::restorePointerAfterBatch(ApplyRunState& run) {
    requireMainActor();
    if (run.pointerRestored) return;
    run.pointerRestored = true;
    // The input query looks back over a span, so the batch start is turned into an age: a batch
    // begun 3 seconds ago asks about the last 3 seconds. The clamp keeps that age from going
    // negative.
    const Duration elapsed = std::max(ContinuousClock::now() - run.batchStart, Duration::zero());
    if (MoveEngine::hasPointerInputSince(dependencies_.platform.events(), elapsed)) {
        dependencies_.log.debug("Profile layout: preserving physical pointer movement made during the batch");
    } else if (run.savedPointerLocation) {
        MouseHelpers::warpCursor(*run.savedPointerLocation);
    }
    MouseHelpers::showCursor();
}

void ProfileLayoutApply::scheduleAutomaticMoveFailureReport(const ApplyRunState& run, std::exception_ptr error,
                                                            MenuBarItem item, std::optional<MoveDestination> destination,
                                                            std::optional<MenuBarSectionName> section) {
    requireMainActor();
    if (!run.isAutomatic) return;
    dependencies_.reportAutomaticMoveFailureDetached(
        std::move(item), std::move(destination), section, std::move(error),
        run.source == ApplySource::savedOrder ? "the saved layout" : "the active profile");
}

MoveOptions ProfileLayoutApply::profileLayoutMoveOptions(ApplyRunState& run) {
    MoveOptions options;
    options.maxMoveAttempts = 8;
    options.hideCursorAcrossAttempts = true;
    // Both callbacks hold run by reference, so the options must not outlive it;
    // moveForProfileLayout awaits the move while its caller keeps run alive.
    options.shouldBegin = [this, &run] { return shouldContinueAutomaticBatch(run); };
    options.didFinishWhileHoldingGate = [this, &run] { markBatchMoveFinished(run); };
    options.isUserInitiated = false;
    return options;
}

// Yields null on success and the caught exception on failure, so callers can branch on the kind of
// failure.
Task<std::exception_ptr> ProfileLayoutApply::moveForProfileLayout(ApplyRunState& run, MenuBarItem item,
                                                                  MoveDestination destination) {
    std::exception_ptr failure;
    try {
        auto moving = dependencies_.move(std::move(item), std::move(destination), profileLayoutMoveOptions(run));
        co_await std::move(moving);
    } catch (...) {
        failure = std::current_exception();
    }
    // Stays outside the try block, so the exception of a run that is over leaves this coroutine
    // instead of being returned as a failed move.
    run.apply.throwIfOver();
    co_return failure;
}

Task<void> ProfileLayoutApply::pause(const ApplyRunState& run, Duration duration) {
    auto pausing = sleepUnlessCancelled(duration);
    co_await std::move(pausing);
    run.apply.throwIfOver();
}

void ProfileLayoutApply::recordProfileLayoutMoveFailure(const MenuBarItem& item, const std::exception_ptr& failure) {
    // A round trip that timed out or went unanswered was counted by the move transaction already.
    if (isMoveUnanswered(failure)) return;
    dependencies_.failureLedger.recordFailure(item, true, ContinuousClock::now());
}

// Counterpart of beginProfileLayoutBatch. Planning exits taken before that call end only the
// item-order restore, as the cursor is not yet hidden.
void ProfileLayoutApply::endProfileLayoutBatch(ApplyRunState& run) {
    dependencies_.profileApplyState.clearBulkApplyInProgress();
    restorePointerAfterBatch(run);
    dependencies_.profileApplyState.endRestoringItemOrder();
}

ProfileLayoutApply::ProfileLayoutStage ProfileLayoutApply::endInterruptedProfileLayoutRun(ApplyRunState& run) {
    handleBatchInterruption(run);
    endProfileLayoutBatch(run);
    return ProfileLayoutStage::ended;
}

ProfileLayoutApply::ProfileLayoutStage ProfileLayoutApply::abandonProfileLayoutRun(
    ApplyRunState& run, std::optional<std::string_view> reason) {
    abandonRemainingApply(run, reason);
    endProfileLayoutBatch(run);
    return ProfileLayoutStage::ended;
}

// The stages are tested in one fixed order, so a phase may skip ahead but never go back. The ended
// stage matches none of the tests and falls through to the return.
Task<void> ProfileLayoutApply::runProfileLayoutPhases(ApplyRunState& run) {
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
