/*
 * Brings the hidden and always-hidden dividers to the boundaries the layout asks for. The hidden
 * phase moves either its divider or the items on the wrong side of it, then rereads the bar and
 * recounts the mismatches that decide whether the always-hidden phase runs. That phase places its
 * own divider beside an anchor, rereads again and turns whatever is still misplaced into targets
 * for the per-item fallback. The control items are looked up afresh after a reread, because a
 * missing or provisional pair must not steer further moves. A method that reports ended has
 * already closed the batch, so its caller just returns.
 */
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"

#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Platform.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/ControlItems/HiddenControlItemRepair.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"
#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutClassification.h"
#include "Vell/ItemManager/Layout/ProfileLayoutLogTexts.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

namespace Classification = ProfileLayoutClassification;

// Long enough for the bar to take in a divider or boundary move before it is read again.
constexpr Duration kPauseAfterDividerMove = std::chrono::milliseconds(200);

const std::vector<std::string>& layoutList(const ApplyRunState& run, MenuBarSectionName section) {
    return Classification::layoutList(run.layout.itemOrder, section);
}

// One item to carry across the hidden divider. The section is the one it should land in and is
// passed on if the move has to be reported as failed.
struct BoundaryMove {
    MenuBarItem item;
    MoveDestination destination;
    MenuBarSectionName section;
};

// The offenders found, in the order that keeps them in their present order: those going hidden leftmost first,
// each left of the divider, then those going visible rightmost first, each right of it.
std::vector<BoundaryMove> boundaryMoves(const std::map<std::string, MenuBarItem>& offenders,
                                        const std::set<std::string>& toHidden, const std::set<std::string>& toVisible,
                                        const MenuBarItem& hiddenControlItem) {
    // Identifiers without a live entry are dropped silently; the caller has already logged how
    // many are missing.
    const auto found = [&](const std::set<std::string>& identifiers) {
        std::vector<MenuBarItem> items;
        for (const std::string& identifier : identifiers) {
            if (const auto entry = offenders.find(identifier); entry != offenders.end()) items.push_back(entry->second);
        }
        return items;
    };
    std::vector<MenuBarItem> hiding = found(toHidden);
    // The sets iterate by identifier, so positions have to be sorted here. With A at x=100 and B
    // at x=140, A goes left of the divider first and B then lands between A and the divider, which
    // keeps A before B.
    std::ranges::sort(hiding, {}, [](const MenuBarItem& item) { return item.bounds.minX(); });
    std::vector<MenuBarItem> showing = found(toVisible);
    // The mirror case. With C at x=20 and D at x=60, D goes right of the divider first and C then
    // lands between the divider and D, which keeps C before D.
    std::ranges::sort(showing, std::greater{}, [](const MenuBarItem& item) { return item.bounds.minX(); });
    std::vector<BoundaryMove> moves;
    for (MenuBarItem& item : hiding) {
        moves.push_back({std::move(item), MoveDestination::leftOfItem(hiddenControlItem), MenuBarSectionName::hidden});
    }
    for (MenuBarItem& item : showing) {
        moves.push_back({std::move(item), MoveDestination::rightOfItem(hiddenControlItem), MenuBarSectionName::visible});
    }
    return moves;
}

}  // namespace

// Checks that the run may go on and that the dividers are reliable, tries the parked-divider
// repair, and then picks one of two ways to fix the boundary. The outcome of that decides whether
// the sections are read again or the planning counts are kept.
Task<ProfileLayoutApply::ProfileLayoutStage> ProfileLayoutApply::runHiddenDividerPhase(ApplyRunState& run) {
    if (!shouldContinueAutomaticBatch(run)) co_return endInterruptedProfileLayoutRun(run);
    const std::optional<ControlItemPair> pair = profileLayoutControlItems(run, run.items);
    // The pair is resolved again from the list read just before this phase, since the one used in
    // planning may be out of date.
    if (!pair || !pair->isAuthoritative()) {
        co_return abandonProfileLayoutRun(run, "control items degraded before moving H_ctrl");
    }
    const std::vector<Rect> displays = LayoutSolver::displayBoundsOfAllScreens(dependencies_.platform);
    // The repair is not attempted while an item is being dragged. When it reports that it acted,
    // the run ends as finished with a refresh scheduled, because the positions this phase was
    // about to work from no longer hold.
    if (!dependencies_.isDraggingMenuBarItem() &&
        dependencies_.maintenance.repairParkedHiddenControlItem(
            {ParkedHiddenDividerEvidence::BoundaryMismatch{run.hiddenBoundaryMismatch}}, *pair, displays,
            LayoutSolver::countOfEligibleNonControlItems(run.items))) {
        dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
        schedulePostApplyRefresh();
        endProfileLayoutBatch(run);
        co_return ProfileLayoutStage::ended;
    }
    // With items on both sides the divider stays and the misplaced items cross it. With one side
    // empty it is the divider that moves: 4 concealed and 0 visible moves the divider, 4 concealed
    // and 3 visible moves the offenders.
    auto moving = run.liveConcealed > 0 && run.liveVisible > 0 ? moveBoundaryOffenders(run, pair->hidden, displays)
                                                               : moveHiddenDividerToBoundary(run, pair->hidden, displays);
    const DividerMoveOutcome outcome = co_await std::move(moving);
    if (outcome == DividerMoveOutcome::ended) co_return ProfileLayoutStage::ended;
    // Handing over means no move succeeded, so the mismatch counts from planning are used as they
    // are, without another read.
    if (outcome == DividerMoveOutcome::handOver) {
        auto handing = handOverToAlwaysHiddenDivider(run);
        co_return co_await std::move(handing);
    }
    auto reclassifying = reclassifyAfterHiddenDivider(run);
    co_return co_await std::move(reclassifying);
}

// Derives the divider's new place from a neighbouring item and makes a single move. The item and
// the display list are taken by value, so they live in this coroutine's own frame across its
// suspensions.
Task<ProfileLayoutApply::DividerMoveOutcome> ProfileLayoutApply::moveHiddenDividerToBoundary(
    ApplyRunState& run, MenuBarItem hiddenControlItem, std::vector<Rect> displays) {
    // The live set holds participants that are on a screen, while the control set holds all
    // control items wherever they are, so that a control item can be told apart from an ordinary
    // anchor.
    LayoutSolver::UIDSet live;
    LayoutSolver::UIDSet controls;
    for (const MenuBarItem& item : run.items) {
        if (isProfileLayoutParticipantOnScreen(item, displays)) live.insert(item.tag.tagIdentifier());
        if (item.tag.isControlItem()) controls.insert(item.tag.tagIdentifier());
    }
    const std::vector<std::string>& hidden = layoutList(run, MenuBarSectionName::hidden);
    const std::vector<std::string>& visible = layoutList(run, MenuBarSectionName::visible);
    const auto anchor = LayoutSolver::hiddenDividerAnchor(hidden, visible, live, controls);
    if (!anchor) {
        // This second lookup serves only to choose the warning. Whatever it finds, the divider
        // stays put and the run is handed over.
        const auto candidate = LayoutSolver::firstLiveBoundaryAnchor(hidden, visible, live);
        if (!candidate) {
            dependencies_.log.warning("Profile layout: no anchor available for the H_ctrl boundary move");
        } else if (controls.contains(*candidate)) {
            dependencies_.log.warning("Profile layout: only " + *candidate +
                                      " was left to anchor the H_ctrl boundary move; leaving the divider where it is");
        }
        co_return DividerMoveOutcome::handOver;
    }
    const MenuBarItem* anchorItem = LayoutSolver::firstItem(anchor->uid, run.items);
    if (!anchorItem) co_return DividerMoveOutcome::handOver;
    const MoveDestination destination = anchor->side == LayoutSolver::DividerAnchor::Side::right
                                            ? MoveDestination::rightOfItem(*anchorItem)
                                            : MoveDestination::leftOfItem(*anchorItem);
    // A divider that is off every display is not moved by this method. The skipped move is counted
    // as unenacted, so the run's outcome still shows it.
    if (!LayoutSolver::isOnScreen(hiddenControlItem.bounds, displays)) {
        dependencies_.log.warning(
            ProfileLayoutLogTexts::hiddenDividerParkedBeforeItsMove(hiddenControlItem.bounds.minX()));
        ++run.unenactedMoves;
        co_return DividerMoveOutcome::handOver;
    }
    // A divider whose recent moves failed is left alone until its backoff ends. This too counts as
    // unenacted, and the later phases still get their turn.
    if (dependencies_.failureLedger.isBackingOff(hiddenControlItem, ContinuousClock::now())) {
        dependencies_.log.warning("Profile layout: H_ctrl under move-failure backoff, skipping");
        ++run.unenactedMoves;
        co_return DividerMoveOutcome::handOver;
    }
    dependencies_.log.debug(ProfileLayoutLogTexts::movingHiddenDivider(destination));
    // Set before the await, so it records the attempt whether the move succeeds, fails or throws.
    run.controlMoveAttempted = true;
    auto moving = moveForProfileLayout(run, hiddenControlItem, destination);
    const std::exception_ptr failure = co_await std::move(moving);
    if (!failure) {
        ++run.movesMade;
        dependencies_.failureLedger.recordResponse(hiddenControlItem);
        // The pause has to come before the reread in reclassifyAfterHiddenDivider, which would
        // otherwise see the bar before it has settled.
        auto pausing = pause(run, kPauseAfterDividerMove);
        co_await std::move(pausing);
        co_return DividerMoveOutcome::reclassify;
    }
    // A superseded move is an interruption and not a failure: it is neither counted as unenacted
    // nor entered in the failure ledger, and the whole run ends here.
    if (isMoveSuperseded(failure)) {
        endInterruptedProfileLayoutRun(run);
        co_return DividerMoveOutcome::ended;
    }
    ++run.unenactedMoves;
    // If the task was cancelled, the failure says nothing about the item, so it is kept out of the
    // ledger and not reported. The unenacted count has already gone up in either case.
    if (isTaskCancelled()) {
        dependencies_.log.debug("Profile layout: H_ctrl move interrupted by a newer apply; leaving it unrecorded");
    } else {
        recordProfileLayoutMoveFailure(hiddenControlItem, failure);
        dependencies_.log.error("Profile layout: failed to move H_ctrl: " + errorDescription(failure));
        scheduleAutomaticMoveFailureReport(run, failure, hiddenControlItem, destination, std::nullopt);
    }
    // A failed move also asks for a reread, so the next phase goes by where the items are now.
    co_return DividerMoveOutcome::reclassify;
}

// Leaves the divider where it is and uses it as the fixed anchor for carrying the misplaced items
// over, one at a time. A failed item does not stop the ones after it; cancellation or a
// superseding move does.
Task<ProfileLayoutApply::DividerMoveOutcome> ProfileLayoutApply::moveBoundaryOffenders(ApplyRunState& run,
                                                                                      MenuBarItem hiddenControlItem,
                                                                                      std::vector<Rect> displays) {
    // With the anchor itself off screen, moving items next to it would take them off screen too,
    // so none is tried and the skipped work counts as a single unenacted move.
    if (!LayoutSolver::isOnScreen(hiddenControlItem.bounds, displays)) {
        dependencies_.log.warning(
            ProfileLayoutLogTexts::hiddenDividerParkedBeforeBoundaryMoves(hiddenControlItem.bounds.minX()));
        ++run.unenactedMoves;
        co_return DividerMoveOutcome::handOver;
    }
    std::set<std::string> offenders = run.crossToHidden;
    offenders.insert(run.crossToVisible.begin(), run.crossToVisible.end());
    std::map<std::string, MenuBarItem> liveOffenders;
    for (const MenuBarItem& item : run.items) {
        const std::string identifier = item.tag.tagIdentifier();
        if (offenders.contains(identifier) && item.isMovableWithResolvedSource() &&
            LayoutSolver::isOnScreen(item.bounds, displays)) {
            // A repeated identifier keeps the first item found, since emplace does not overwrite
            // an existing entry.
            liveOffenders.emplace(identifier, item);
        }
    }
    // With 5 offenders and 3 of them movable and on screen, 2 are logged as left to the section
    // moves. They are not added to the unenacted count here.
    if (liveOffenders.size() < offenders.size()) {
        dependencies_.log.debug(ProfileLayoutLogTexts::boundaryOffendersLeftToSectionMoves(
            static_cast<std::int64_t>(offenders.size() - liveOffenders.size())));
    }
    bool anyMoved = false;
    // The list of moves is built once and lives until the loop ends, so entry stays valid across
    // the awaits. All destinations refer to the divider as it was before the first move.
    for (const BoundaryMove& entry : boundaryMoves(liveOffenders, run.crossToHidden, run.crossToVisible,
                                                   hiddenControlItem)) {
        if (isTaskCancelled()) break;
        const std::string identifier = entry.item.tag.tagIdentifier();
        // The ledger is asked by normalized identifier here. An item that is backing off is
        // counted and skipped, and the loop goes on to the next.
        if (dependencies_.failureLedger.isBackingOff(MenuBarItemTag::normalizedIdentifier(identifier),
                                                     ContinuousClock::now())) {
            dependencies_.log.debug(ProfileLayoutLogTexts::boundaryOffenderBackingOff(entry.item));
            ++run.unenactedMoves;
            continue;
        }
        dependencies_.log.debug(ProfileLayoutLogTexts::movingAcrossHiddenDivider(entry.item, entry.destination));
        auto moving = moveForProfileLayout(run, entry.item, entry.destination);
        const std::exception_ptr failure = co_await std::move(moving);
        if (!failure) {
            ++run.movesMade;
            anyMoved = true;
            dependencies_.failureLedger.recordResponse(entry.item);
            auto pausing = pause(run, kPauseAfterDividerMove);
            co_await std::move(pausing);
            continue;
        }
        // Ending the run here leaves the remaining offenders untouched, and the outcome tells the
        // caller that the batch is already closed.
        if (isMoveSuperseded(failure)) {
            endInterruptedProfileLayoutRun(run);
            co_return DividerMoveOutcome::ended;
        }
        ++run.unenactedMoves;
        // Continuing leads back to the cancellation test at the top of the loop, which then stops
        // it without recording anything against the item.
        if (isTaskCancelled()) {
            dependencies_.log.debug(ProfileLayoutLogTexts::boundaryMoveInterrupted(entry.item));
            continue;
        }
        recordProfileLayoutMoveFailure(entry.item, failure);
        dependencies_.log.error(ProfileLayoutLogTexts::boundaryMoveFailed(entry.item, errorDescription(failure)));
        scheduleAutomaticMoveFailureReport(run, failure, entry.item, entry.destination, entry.section);
    }
    // One successful move is enough to make the planning counts stale and require a new
    // classification.
    co_return anyMoved ? DividerMoveOutcome::reclassify : DividerMoveOutcome::handOver;
}

// Rereads the bar and recomputes the two counts that handOverToAlwaysHiddenDivider decides by. The
// boundary sets and live counts from planning are not refreshed.
Task<ProfileLayoutApply::ProfileLayoutStage> ProfileLayoutApply::reclassifyAfterHiddenDivider(ApplyRunState& run) {
    auto reading = readProfileLayoutItems(run);
    run.items = co_await std::move(reading);
    if (!shouldContinueAutomaticBatch(run)) co_return endInterruptedProfileLayoutRun(run);
    const std::optional<ControlItemPair> pair = profileLayoutControlItems(run, run.items);
    // A missing pair finishes the run without recording a bulk outcome, whereas a provisional pair
    // goes through the abandon path, which does record one.
    if (!pair) {
        dependencies_.log.warning("Profile layout: could not reclassify sections after moving H_ctrl");
        dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
        schedulePostApplyRefresh();
        endProfileLayoutBatch(run);
        co_return ProfileLayoutStage::ended;
    }
    if (!pair->isAuthoritative()) {
        co_return abandonProfileLayoutRun(run,
                                          "control items degraded to provisional AX-frame correlation after moving H_ctrl");
    }
    const Classification::Sections current = currentProfileLayoutSections(run.items, *pair);
    run.crossSectionMoves = Classification::crossSectionMoves(current, run.desiredHiddenSet, run.desiredAlwaysHiddenSet);
    run.totalSectionMismatch =
        Classification::totalSectionMismatch(current, run.desiredHiddenSet, run.desiredAlwaysHiddenSet);
    dependencies_.log.debug(
        "Profile layout: post-H_ctrl classification crossSectionMoves=" + std::to_string(run.crossSectionMoves) +
        ", totalSectionMismatch=" + std::to_string(run.totalSectionMismatch));
    auto handing = handOverToAlwaysHiddenDivider(run);
    co_return co_await std::move(handing);
}

// Makes at most one move, placing the always-hidden divider left of the first hidden item, and
// rereads the bar whether or not that move took place.
Task<ProfileLayoutApply::ProfileLayoutStage> ProfileLayoutApply::runAlwaysHiddenDividerPhase(ApplyRunState& run) {
    if (!shouldContinueAutomaticBatch(run)) co_return endInterruptedProfileLayoutRun(run);
    const std::optional<ControlItemPair> pair = profileLayoutControlItems(run, run.items);
    if (!pair || !pair->isAuthoritative()) {
        co_return abandonProfileLayoutRun(run, "control items degraded before moving AH_ctrl");
    }
    // Planning saw this divider, but the list has been read again since, so it may no longer
    // resolve.
    if (!pair->alwaysHidden) co_return abandonProfileLayoutRun(run, "always-hidden divider unresolved before moving AH_ctrl");
    const std::vector<Rect> displays = LayoutSolver::displayBoundsOfAllScreens(dependencies_.platform);
    const std::vector<std::string>& hidden = layoutList(run, MenuBarSectionName::hidden);
    // Only the first entry of the hidden list is considered. For a list of A and B the divider
    // goes left of A; if A has no movable item on the bar, it goes left of the hidden divider, and
    // B is not tried.
    const MenuBarItem* firstHidden = hidden.empty() ? nullptr : LayoutSolver::firstMovableItem(hidden.front(), run.items);
    const MoveDestination destination = MoveDestination::leftOfItem(firstHidden ? *firstHidden : pair->hidden);
    // The anchor's frame is fetched through the bridging at this point instead of using the bounds
    // stored when the list was read, because the next test depends on where the anchor is now.
    const Rect anchorFrame = destination.targetItem().currentBounds(dependencies_.reader.bridging());
    if (!LayoutSolver::isOnScreen(anchorFrame, displays)) {
        dependencies_.log.warning(
            "Profile layout: skipping the AH_ctrl placement, its anchor is parked offscreen (minX=" +
            doubleDescription(anchorFrame.minX()) + "); moving AH_ctrl beside it would strand both");
    } else if (!isTaskCancelled()) {
        dependencies_.log.debug(ProfileLayoutLogTexts::movingAlwaysHiddenDivider(destination));
        auto moving = moveForProfileLayout(run, *pair->alwaysHidden, destination);
        const std::exception_ptr failure = co_await std::move(moving);
        if (!failure) {
            ++run.movesMade;
            auto pausing = pause(run, kPauseAfterDividerMove);
            co_await std::move(pausing);
        } else if (isMoveSuperseded(failure)) {
            co_return endInterruptedProfileLayoutRun(run);
        } else {
            // This phase neither consults nor writes the failure ledger for its divider; a failure
            // is counted, logged and, in an automatic run, reported.
            ++run.unenactedMoves;
            dependencies_.log.error("Profile layout: failed to move AH_ctrl: " + errorDescription(failure));
            scheduleAutomaticMoveFailureReport(run, failure, *pair->alwaysHidden, destination, std::nullopt);
        }
    }
    // Reached after a success, a failure and a skipped move alike, since the classification below
    // works on run.items.
    auto reading = readProfileLayoutItems(run);
    run.items = co_await std::move(reading);
    co_return reclassifyAfterAlwaysHiddenDivider(run);
}

// Checks what the divider's placement left unsolved and either goes straight to the section moves
// or prepares the targets for the per-item fallback.
ProfileLayoutApply::ProfileLayoutStage ProfileLayoutApply::reclassifyAfterAlwaysHiddenDivider(ApplyRunState& run) {
    if (!shouldContinueAutomaticBatch(run)) return endInterruptedProfileLayoutRun(run);
    const std::optional<ControlItemPair> pair = profileLayoutControlItems(run, run.items);
    // Unlike after the hidden divider, a missing pair does not end the run here; the section moves
    // still get their chance.
    if (!pair) return ProfileLayoutStage::sectionMoves;
    if (!pair->isAuthoritative()) {
        return abandonProfileLayoutRun(run, "control items degraded to provisional AX-frame correlation after moving AH_ctrl");
    }
    // No reason is given, so the run is abandoned without a warning but still recorded as such.
    if (!pair->alwaysHidden) return abandonProfileLayoutRun(run, std::nullopt);
    const Classification::Sections current = currentProfileLayoutSections(run.items, *pair);
    // Compares the two concealed sections crosswise. If A and B are now hidden and the layout
    // wants B always hidden, B is the one that needs to move. Items in the visible section play no
    // part here.
    const std::set<std::string> needingAlwaysHidden = Classification::intersection(current.hidden, run.desiredAlwaysHiddenSet);
    const std::set<std::string> needingHidden = Classification::intersection(current.alwaysHidden, run.desiredHiddenSet);
    if (needingAlwaysHidden.empty() && needingHidden.empty()) return ProfileLayoutStage::sectionMoves;
    dependencies_.log.debug("Profile layout: AH_ctrl placement left " + std::to_string(needingAlwaysHidden.size()) +
                            " item(s) needing AH and " + std::to_string(needingHidden.size()) +
                            " item(s) needing hidden, running per-item fallback");
    // The divider and both target lists are handed to the fallback through the run. The targets
    // take their order from the layout lists, not from the sets, which are sorted by identifier.
    run.alwaysHiddenControlItem = pair->alwaysHidden;
    run.alwaysHiddenTargets = LayoutSolver::orderedTargets(
        layoutList(run, MenuBarSectionName::alwaysHidden), {needingAlwaysHidden.begin(), needingAlwaysHidden.end()}, true);
    run.hiddenTargets = LayoutSolver::orderedTargets(layoutList(run, MenuBarSectionName::hidden),
                                                     {needingHidden.begin(), needingHidden.end()}, false);
    return ProfileLayoutStage::perItemFallback;
}

// Sections come from where the items stand relative to the given pair on the active menu bar
// display, not from the saved layout, so the pair must belong to the same reading as the items.
ProfileLayoutClassification::Sections ProfileLayoutApply::currentProfileLayoutSections(
    std::span<const MenuBarItem> items, const ControlItemPair& pair) const {
    const CacheContext context(pair, dependencies_.reader.bridging().getActiveMenuBarDisplayID(),
                               dependencies_.reader.bridging());
    return Classification::currentSections(items, Classification::sectionsByWindow(items, context));
}

}  // namespace vell
