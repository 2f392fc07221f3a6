/*
 * Carries a layout request from its canonical form to the point where the bar has been read and
 * the moving phases can start. One `ApplyRunState` passes by reference through the gates, the
 * stops before discovery and the discovery, and each of them answers whether the run goes on. A
 * stop at the gates comes before arming and has nothing to undo. A later stop here first finishes
 * the armed state and then clears the restoring flag, so both calls belong on any new exit.
 */
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutLogTexts.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include <algorithm>

namespace vell {

namespace {

// Three items or fewer say too little about the item service to stop an apply.
constexpr std::size_t kFewestItemsForUnresolvedCheck = 4;

// All three parts are rewritten together, because an identifier canonicalized in one alone would
// no longer match its counterpart in the others.
ProfileLayoutSpec canonicalProfileLayout(ProfileLayoutSpec layout) {
    layout.sectionOrder = LayoutSolver::canonicalizedSectionOrder(layout.sectionOrder);
    layout.itemOrder = LayoutSolver::canonicalizedSectionOrder(layout.itemOrder);
    // Two identifiers that become one keep the first one's section.
    layout.itemSectionMap =
        LayoutSolver::sectionKeysByIdentifier(LayoutSolver::canonicalizedIdentifierPairs(layout.itemSectionMap));
    return layout;
}

}  // namespace

ProfileLayoutApply::ProfileLayoutApply(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

Task<void> ProfileLayoutApply::applyProfileLayout(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                                  bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                                  std::function<bool()> isStillCurrent) {
    requireMainActor();
    ApplyRunState run{.layout = canonicalProfileLayout(std::move(layout)),
                      .source = source,
                      .isAutomatic = isAutomatic,
                      .skipsStartupSettlingWait = skipsStartupSettlingWait,
                      .enforcesConcealedSectionOrder = enforcesConcealedSectionOrder,
                      .isStillCurrent = std::move(isStillCurrent),
                      .apply = lifetime_.witness()};
    if (!co_await passesProfileApplyGates(run)) co_return;
    // Arming waits until the gates have passed, so a refused run leaves the profile state
    // untouched. The token is read with no wait in between, which ties it to this arming.
    dependencies_.profileApplyState.armProfileApplyState(run.source, run.layout);
    run.runToken = dependencies_.profileApplyState.profileApplyToken();
    dependencies_.profileApplyState.beginRestoringItemOrder();
    if (stopsBeforeProfileApplyDiscovery(run)) co_return;
    if (!co_await discoverProfileApplyItems(run)) co_return;
    // The phases hold `run` by reference and it lives in this coroutine's frame, so they have to
    // be awaited here; detached, they would outlast it.
    auto phases = runProfileLayoutPhases(run);
    co_await std::move(phases);
}

Task<bool> ProfileLayoutApply::passesProfileApplyGates(const ApplyRunState& run) {
    if (!run.skipsStartupSettlingWait) {
        co_await dependencies_.waitForStartupSettling();
        // The apply may have gone during the wait, so its lifetime is asked before a member is
        // used again.
        run.apply.throwIfOver();
    }
    if (run.isAutomatic) {
        const auto arrangement =
            dependencies_.defaults.value(Defaults::rawValue(Defaults::Key::automaticArrangementEnabled));
        const bool* enabled = arrangement ? arrangement->getIf<bool>() : nullptr;
        // Only a stored false stops the run: a missing value, or one that is not a bool, leaves
        // the pointer null and the apply goes on.
        if (enabled && !*enabled) {
            dependencies_.log.info(
                "Profile layout: skipping automatic apply; automaticArrangementEnabled is false (manual "
                "arrangement only)");
            co_return false;
        }
        // Asked before the idle gate, so a refused run does not wait for the person to pause
        // first.
        if (!dependencies_.batches.areAutomaticMovesAllowed("Profile layout", false)) co_return false;
        const bool isIdle = co_await dependencies_.moves.waitForBulkApplyIdleGate();
        run.apply.throwIfOver();
        if (!isIdle) {
            dependencies_.log.info("Profile layout: deferring automatic apply because user input stayed active");
            co_return false;
        }
    }
    // Manual runs reach these two checks as well, since the settling wait alone can outlast the
    // caller's interest.
    if (isTaskCancelled()) co_return false;
    if (!run.isCurrent()) {
        dependencies_.log.info("applyProfileLayout: skipping automatic apply superseded during its idle wait");
        co_return false;
    }
    co_return true;
}

bool ProfileLayoutApply::stopsBeforeProfileApplyDiscovery(ApplyRunState& run) {
    if (run.layout.itemOrder.empty()) {
        dependencies_.log.debug("applyProfileLayout: no item order, skipping");
        // An empty order leaves nothing to move, so the apply is committed as well as finished.
        // The stop below only finishes, because there the layout was not reached.
        dependencies_.profileApplyState.commitAndFinishProfileApply(run.source, {});
        dependencies_.profileApplyState.endRestoringItemOrder();
        return true;
    }
    if (!dependencies_.isStarted()) {
        dependencies_.log.error("applyProfileLayout: missing appState");
        dependencies_.profileApplyState.finishProfileApply(run.source, {});
        dependencies_.profileApplyState.endRestoringItemOrder();
        return true;
    }
    run.hiddenControlItemWindowID = dependencies_.discovery.controlItemWindowID(MenuBarSectionName::hidden);
    run.alwaysHiddenControlItemWindowID = dependencies_.discovery.controlItemWindowID(MenuBarSectionName::alwaysHidden);
    return false;
}

Task<bool> ProfileLayoutApply::discoverProfileApplyItems(ApplyRunState& run) {
    auto reading = readProfileLayoutItems(run);
    // Stored in the run before the check below, so that a superseded run is finished with the
    // items just read.
    run.items = co_await std::move(reading);
    if (endsSupersededProfileApply(run, "item discovery")) co_return false;
    const int unresolved = LayoutSolver::countOfItemsWithUnresolvedSourcePID(run.items);
    // Stops when more than half of the items have no resolved source process. With 10 items, 6
    // unresolved stop the run (10 < 12) while 5 let it go on (10 < 10 fails); 3 items go on even
    // if all are unresolved.
    if (run.items.size() >= kFewestItemsForUnresolvedCheck &&
        run.items.size() < 2 * static_cast<std::size_t>(unresolved)) {
        dependencies_.log.info(
            ProfileLayoutLogTexts::unresolvedSourcePIDs(unresolved, static_cast<std::int64_t>(run.items.size())));
        dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
        dependencies_.profileApplyState.endRestoringItemOrder();
        co_return false;
    }
    run.isAnyMenuOpen = co_await dependencies_.isAnyItemMenuOpen();
    run.apply.throwIfOver();
    // The menu check is a wait too, so the run can be superseded during it. This comes before the
    // menu's answer is used, because a superseded run also schedules a refresh, which the menu
    // stop does not.
    if (endsSupersededProfileApply(run, "its menu check")) co_return false;
    if (run.isAnyMenuOpen) {
        dependencies_.log.info("applyProfileLayout: skipping, a menu bar item menu is open");
        dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
        dependencies_.profileApplyState.endRestoringItemOrder();
        co_return false;
    }
    co_return true;
}

// Returns false without side effects while the caller still wants the run. Otherwise it does the
// whole ending itself, so the caller only has to return; `stage` serves the log alone.
bool ProfileLayoutApply::endsSupersededProfileApply(ApplyRunState& run, std::string_view stage) {
    if (run.isCurrent()) return false;
    dependencies_.log.info("applyProfileLayout: abandoning automatic apply superseded during " + std::string(stage));
    dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
    schedulePostApplyRefresh();
    dependencies_.profileApplyState.endRestoringItemOrder();
    return true;
}

}  // namespace vell
