/*
 * Moves items into the sections and order that a profile asks for, one awaited move at a time, and
 * settles the run's bookkeeping at the end. One route carries single items across the
 * always-hidden divider; the other plans moves from the live order to the desired one, walks the
 * plan and completes the run. They share ApplyRunState, whose counts of moves made and not enacted
 * feed the recorded outcome. Outcomes that say "ended" mean the run is already closed, so a caller
 * must return without finishing it again.
 */
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"

#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Platform.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"
#include "Vell/ItemManager/Layout/LayoutSolver+MoveDestination.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutLogTexts.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace vell {

namespace {

// A single item across the always-hidden divider settles sooner than a move the next reading depends on.
constexpr Duration kPauseAfterFallbackMove = std::chrono::milliseconds(100);
constexpr Duration kPauseAfterPlannedMove = std::chrono::milliseconds(200);
// Three planned moves failing in a row say the bar will not take the plan.
constexpr std::int64_t kConsecutiveFailuresAbandoningPlan = 3;

// Keeps the order of what remains: A, divider, B becomes A, B. Both the live and the desired order
// pass through here, so a divider's place alone never yields a planned move.
std::vector<std::string> withoutDividers(const std::vector<std::string>& order, const ApplyRunState& run) {
    std::vector<std::string> rest;
    std::ranges::copy_if(order, std::back_inserter(rest),
                         [&](const std::string& identifier) { return !run.isDivider(identifier); });
    return rest;
}

// An item without a recorded section, or with a section name that does not parse, is treated as
// visible.
MenuBarSectionName plannedSection(const ApplyRunState& run, const std::string& identifier) {
    const auto found = run.sectionByUID.find(identifier);
    if (found == run.sectionByUID.end()) return MenuBarSectionName::visible;
    return menuBarSectionName(found->second).value_or(MenuBarSectionName::visible);
}

}  // namespace

// Fills the always-hidden section first, then the hidden one. Cancellation skips what is left of
// the fallback but still leads to the section-move stage; only a superseded move, which has
// already closed the run, reports ended.
Task<ProfileLayoutApply::ProfileLayoutStage> ProfileLayoutApply::runPerItemFallback(ApplyRunState& run) {
    auto intoAlwaysHidden = moveAcrossAlwaysHiddenDivider(run, run.alwaysHiddenTargets, MenuBarSectionName::alwaysHidden);
    const FallbackOutcome first = co_await std::move(intoAlwaysHidden);
    if (first == FallbackOutcome::ended) co_return ProfileLayoutStage::ended;
    if (first == FallbackOutcome::cancelled) co_return ProfileLayoutStage::sectionMoves;
    auto intoHidden = moveAcrossAlwaysHiddenDivider(run, run.hiddenTargets, MenuBarSectionName::hidden);
    const FallbackOutcome second = co_await std::move(intoHidden);
    co_return second == FallbackOutcome::ended ? ProfileLayoutStage::ended : ProfileLayoutStage::sectionMoves;
}

// The run must hold an always-hidden control item whenever a target is found, as it is
// dereferenced unchecked. Items are looked up in run.items, which is not read again between these
// moves. The targets are taken by value, so the coroutine keeps its own list while suspended.
Task<ProfileLayoutApply::FallbackOutcome> ProfileLayoutApply::moveAcrossAlwaysHiddenDivider(
    ApplyRunState& run, std::vector<std::string> targets, MenuBarSectionName section) {
    const bool intoAlwaysHidden = section == MenuBarSectionName::alwaysHidden;
    for (const std::string& identifier : targets) {
        if (isTaskCancelled()) co_return FallbackOutcome::cancelled;
        const MenuBarItem* found = LayoutSolver::firstEligibleItem(identifier, run.items);
        // A target that is no longer in the bar is passed over and does not count as unenacted.
        if (!found) continue;
        // Copied because the pointer leads into run.items, and the coroutine suspends during the
        // move.
        const MenuBarItem item = *found;
        // The always-hidden section lies to the left of its divider and the hidden section to the
        // right, so the side alone decides where the item lands.
        const MoveDestination destination = intoAlwaysHidden ? MoveDestination::leftOfItem(*run.alwaysHiddenControlItem)
                                                             : MoveDestination::rightOfItem(*run.alwaysHiddenControlItem);
        auto moving = moveForProfileLayout(run, item, destination);
        const std::exception_ptr failure = co_await std::move(moving);
        if (!failure) {
            ++run.movesMade;
            auto pausing = pause(run, kPauseAfterFallbackMove);
            co_await std::move(pausing);
            continue;
        }
        if (isMoveSuperseded(failure)) {
            endInterruptedProfileLayoutRun(run);
            co_return FallbackOutcome::ended;
        }
        // Any other failure is counted and reported, and the loop goes on to the next target.
        // Unlike planned moves, these have no limit on failures in a row.
        ++run.unenactedMoves;
        dependencies_.log.error(std::string("Profile layout: per-item move to ") +
                                (intoAlwaysHidden ? "AH" : "hidden") + " failed for " + identifier + ": " +
                                errorDescription(failure));
        scheduleAutomaticMoveFailureReport(run, failure, item, destination, section);
    }
    co_return FallbackOutcome::finished;
}

Task<void> ProfileLayoutApply::runSectionMovePhase(ApplyRunState& run) {
    // Earlier moves make run.items and the live order stale. An attempted control move is enough,
    // even when it failed, because it may still have shifted something. Otherwise the reading
    // already in the run is used as it stands.
    if (run.movesMade > 0 || run.controlMoveAttempted) {
        auto reading = readProfileLayoutItems(run);
        run.items = co_await std::move(reading);
        if (!shouldContinueAutomaticBatch(run)) {
            endInterruptedProfileLayoutRun(run);
            co_return;
        }
        const std::optional<ControlItemPair> pair = profileLayoutControlItems(run, run.items);
        // Sections are told apart by the control items, so without an authoritative pair the live
        // order cannot be rebuilt and the run is abandoned.
        if (!pair || !pair->isAuthoritative()) {
            dependencies_.log.error("applyProfileLayout: lost control items after phase 1");
            abandonProfileLayoutRun(run, std::nullopt);
            co_return;
        }
        const CacheContext context(*pair, dependencies_.reader.bridging().getActiveMenuBarDisplayID(),
                                   dependencies_.reader.bridging());
        // Rebuilt grouped by section, with the reading's order kept inside each group. Items that
        // do not take part in the layout are left out, so they never enter the plan.
        run.liveFlatOrder.clear();
        for (const MenuBarSectionName section : kAllMenuBarSectionNames) {
            for (const MenuBarItem& item : run.items) {
                if (isProfileLayoutParticipant(item, section, context)) run.liveFlatOrder.push_back(item.tag.tagIdentifier());
            }
        }
    }
    const std::vector<LayoutSolver::LCSPlannedMove> plan = planProfileSectionMoves(run);
    // An empty plan still has to finish the run: record the outcome, commit, schedule the refresh
    // and end the batch. The unenacted count may be above zero here, from failed fallback moves.
    if (plan.empty()) {
        dependencies_.log.info(run.movesMade == 0
                                   ? std::string("Profile layout: all items already in correct positions")
                                   : "Profile layout: completed with " + std::to_string(run.movesMade) +
                                         " control item move(s), no item reordering needed");
        dependencies_.batches.recordBulkApplyOutcome(run.unenactedMoves, true);
        dependencies_.profileApplyState.commitAndFinishProfileApply(run.source, run.items);
        schedulePostApplyRefresh();
        endProfileLayoutBatch(run);
        co_return;
    }
    dependencies_.log.info("Profile layout: " + std::to_string(plan.size()) + " item move(s) needed (" +
                           std::to_string(run.movesMade) + " control move(s) preceded)");
    auto walking = runPlannedSectionMoves(run, plan);
    // False means the run was closed during the walk; completing it as well would finish it twice.
    if (!co_await std::move(walking)) co_return;
    auto completing = completeSectionMoves(run);
    co_await std::move(completing);
}

std::vector<LayoutSolver::LCSPlannedMove> ProfileLayoutApply::planProfileSectionMoves(const ApplyRunState& run) const {
    const std::vector<std::string> current = withoutDividers(run.liveFlatOrder, run);
    const std::vector<std::string> desired = withoutDividers(run.desiredFlatOrder, run);
    const auto stored = dependencies_.defaults.value(Defaults::rawValue(Defaults::Key::enforceConcealedSectionOrder));
    // A missing value, or one that is not a boolean, counts as not enforced.
    const bool* storedExact = stored ? stored->getIf<bool>() : nullptr;
    const bool isExact = run.enforcesConcealedSectionOrder || (storedExact && *storedExact);
    // Without exact order, the hidden and always-hidden parts of the target are aligned with the
    // live order, so that a mere difference of order inside them need not cause moves. The visible
    // section is not in the list and keeps the desired order.
    const std::vector<std::string> target =
        isExact ? desired
                : LayoutSolver::alignSectionsToReference(
                      desired, current, run.sectionByUID,
                      {std::string(rawValue(MenuBarSectionName::hidden)),
                       std::string(rawValue(MenuBarSectionName::alwaysHidden))});
    // Covers each control item in the reading, so that none serves as the anchor another item is
    // placed against.
    LayoutSolver::UIDSet anchorExcluded;
    for (const MenuBarItem& item : run.items) {
        if (item.tag.isControlItem()) anchorExcluded.insert(item.tag.tagIdentifier());
    }
    return LayoutSolver::planLCSMoves(current, target, run.sectionByUID, anchorExcluded,
                                      {run.unestablishedUIDs.begin(), run.unestablishedUIDs.end()});
}

// Returns false only when the run has been closed. A finished, cancelled or abandoned walk returns
// true, and the caller then completes the run. The plan is taken by value because the awaited
// moves refer to it.
Task<bool> ProfileLayoutApply::runPlannedSectionMoves(ApplyRunState& run,
                                                      std::vector<LayoutSolver::LCSPlannedMove> plan) {
    run.consecutiveMoveFailures = 0;
    for (std::size_t offset = 0; offset < plan.size(); ++offset) {
        // The moves never tried stay unenacted, so that a cut-short run is not taken for a finished one.
        if (isTaskCancelled()) {
            // With five moves planned and cancellation seen at offset 2, three are added, for
            // offsets 2, 3 and 4.
            run.unenactedMoves += static_cast<std::int64_t>(plan.size() - offset);
            co_return true;
        }
        const std::string& identifier = plan[offset].uid;
        // A skipped item counts as unenacted but leaves the failure streak alone, so failures on
        // either side of it still count as consecutive.
        if (dependencies_.failureLedger.isBackingOff(MenuBarItemTag::normalizedIdentifier(identifier),
                                                     ContinuousClock::now())) {
            ++run.unenactedMoves;
            dependencies_.log.warning("Profile layout: " + identifier + " under move-failure backoff, skipping");
            continue;
        }
        auto moving = performPlannedSectionMove(run, plan, offset);
        const PlannedMoveOutcome outcome = co_await std::move(moving);
        if (outcome == PlannedMoveOutcome::ended) co_return false;
        if (outcome == PlannedMoveOutcome::complete) co_return true;
    }
    co_return true;
}

Task<ProfileLayoutApply::PlannedMoveOutcome> ProfileLayoutApply::performPlannedSectionMove(
    ApplyRunState& run, const std::vector<LayoutSolver::LCSPlannedMove>& plan, std::size_t offset) {
    const LayoutSolver::LCSPlannedMove& planned = plan[offset];
    // Each move changes positions, so the bar is read afresh before the next destination is worked
    // out. The reading stays local; run.items is not updated until the plan has been walked.
    auto reading = readProfileLayoutItems(run);
    const std::vector<MenuBarItem> items = co_await std::move(reading);
    if (!shouldContinueAutomaticBatch(run)) {
        endInterruptedProfileLayoutRun(run);
        co_return PlannedMoveOutcome::ended;
    }
    const std::optional<ControlItemPair> pair = profileLayoutControlItems(run, items);
    if (!pair || !pair->isAuthoritative()) {
        // Losing the control items stops the plan: this move and all later ones count as
        // unenacted. The run stays open, so the caller still completes it.
        run.unenactedMoves += static_cast<std::int64_t>(plan.size() - offset);
        co_return PlannedMoveOutcome::complete;
    }
    const MenuBarItem* found = LayoutSolver::firstEligibleItem(planned.uid, items);
    if (!found) co_return PlannedMoveOutcome::next;
    const MenuBarItem item = *found;
    const MenuBarSectionName section = plannedSection(run, planned.uid);
    const MoveDestination destination = LayoutSolver::moveDestination(planned.destination, items, *pair, section);
    // An item bound for the visible section is not moved when its destination lies clear of the
    // displays, as it would end up out of sight. The other sections skip this test.
    if (section == MenuBarSectionName::visible &&
        MoveEngine::isDestinationClear(LayoutSolver::displayBoundsOfAllScreens(dependencies_.platform), destination)) {
        ++run.unenactedMoves;
        dependencies_.log.warning(ProfileLayoutLogTexts::visibleBoundAnchorParked(planned.uid, destination));
        co_return PlannedMoveOutcome::next;
    }
    auto moving = moveForProfileLayout(run, item, destination);
    const std::exception_ptr failure = co_await std::move(moving);
    if (!failure) {
        ++run.movesMade;
        // A success breaks the streak: two failures, a success and two more failures do not
        // abandon the plan.
        run.consecutiveMoveFailures = 0;
        dependencies_.failureLedger.recordResponse(item);
        // Cut short by cancellation, the pause counts as over; the next loop head sees the cancellation.
        auto pausing = pause(run, kPauseAfterPlannedMove);
        co_await std::move(pausing);
        co_return PlannedMoveOutcome::next;
    }
    co_return handlePlannedMoveFailure(run, failure, item, destination, section, plan.size(), offset);
}

ProfileLayoutApply::PlannedMoveOutcome ProfileLayoutApply::handlePlannedMoveFailure(
    ApplyRunState& run, const std::exception_ptr& failure, const MenuBarItem& item, const MoveDestination& destination,
    MenuBarSectionName section, std::size_t planCount, std::size_t offset) {
    if (isMoveSuperseded(failure)) {
        endInterruptedProfileLayoutRun(run);
        return PlannedMoveOutcome::ended;
    }
    const std::string identifier = item.tag.tagIdentifier();
    // A failure under cancellation says nothing about the item, so it is neither recorded against
    // it nor reported. This move is included in the unenacted count, since offset has not been
    // passed yet.
    if (isTaskCancelled()) {
        dependencies_.log.debug("Profile layout: move of " + identifier +
                                " interrupted by a newer apply; leaving it unrecorded");
        run.unenactedMoves += static_cast<std::int64_t>(planCount - offset);
        return PlannedMoveOutcome::complete;
    }
    ++run.unenactedMoves;
    ++run.consecutiveMoveFailures;
    recordProfileLayoutMoveFailure(item, failure);
    dependencies_.log.error("Profile layout: failed to move " + identifier + ": " + errorDescription(failure));
    scheduleAutomaticMoveFailureReport(run, failure, item, destination, section);
    if (run.consecutiveMoveFailures < kConsecutiveFailuresAbandoningPlan) return PlannedMoveOutcome::next;
    // This move was counted above, hence the minus one. In a plan of ten that fails at offsets 4,
    // 5 and 6, each failure adds one and the last adds 10 - 6 - 1 = 3 more, six in all.
    const std::size_t remaining = planCount - offset - 1;
    run.unenactedMoves += static_cast<std::int64_t>(remaining);
    dependencies_.log.warning("Profile layout: " + std::to_string(run.consecutiveMoveFailures) +
                              " consecutive move failures, abandoning the remaining " + std::to_string(remaining) +
                              " move(s)");
    return PlannedMoveOutcome::complete;
}

// Reached after a full walk and after one cut short by cancellation, lost control items or
// repeated failures. The unenacted count tells these apart in the recorded outcome.
Task<void> ProfileLayoutApply::completeSectionMoves(ApplyRunState& run) {
    dependencies_.log.info("Profile layout: completed with " + std::to_string(run.movesMade) + " move(s)");
    dependencies_.batches.recordBulkApplyOutcome(run.unenactedMoves, true);
    restorePointerAfterBatch(run);
    auto reading = readProfileLayoutItems(run);
    run.items = co_await std::move(reading);
    // Taken once, after the last await, so that both tests below agree.
    const bool isCancelled = isTaskCancelled();
    // A cancelled profile apply is rolled back by its own run token and schedules no refresh.
    if (isCancelled && run.source == ApplySource::profile) {
        dependencies_.profileApplyState.rollbackAbortedProfileApply(run.runToken);
    } else {
        // A cancelled run from another source is still finished, but its section order is not
        // committed.
        if (!isCancelled) dependencies_.profileApplyState.commitProfileSectionOrder(run.source);
        dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
        schedulePostApplyRefresh();
    }
    // Comes last on both branches, once the apply state has been settled.
    endProfileLayoutBatch(run);
}

}  // namespace vell
