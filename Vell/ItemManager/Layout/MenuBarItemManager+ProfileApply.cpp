/*
 * Carries a profile or saved layout from request to running phases. The layout is first brought to
 * canonical form, then the gates decide whether the apply may begin, and only then are the profile
 * state and the restoring flags raised. Item discovery follows, and last the phases, which do the
 * moving. One ApplyRunState is passed by reference through all of these steps. Once the flags are
 * up, an early stop has to finish the apply and lower them itself.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutLogTexts.h"

#include <algorithm>

namespace vell {

namespace {

// Three items or fewer say too little about the item service to stop an apply.
constexpr std::size_t kFewestItemsForUnresolvedCheck = 4;

// The orders and the section map go through the same canonical form, so an identifier looked up in
// one is spelled as in the others.
ProfileLayoutSpec canonicalProfileLayout(ProfileLayoutSpec layout) {
    layout.sectionOrder = LayoutSolver::canonicalizedSectionOrder(layout.sectionOrder);
    layout.itemOrder = LayoutSolver::canonicalizedSectionOrder(layout.itemOrder);
    // Two identifiers that become one keep the first one's section.
    layout.itemSectionMap =
        LayoutSolver::sectionKeysByIdentifier(LayoutSolver::canonicalizedIdentifierPairs(layout.itemSectionMap));
    return layout;
}

}  // namespace

Task<void> MenuBarItemManager::applyProfileLayout(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                                  bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                                  std::function<bool()> isStillCurrent) {
    // The run lives in this coroutine's frame and the phases hold references to it, so they have
    // to be awaited here and never detached.
    ApplyRunState run{.layout = canonicalProfileLayout(std::move(layout)),
                      .source = source,
                      .isAutomatic = isAutomatic,
                      .skipsStartupSettlingWait = skipsStartupSettlingWait,
                      .enforcesConcealedSectionOrder = enforcesConcealedSectionOrder,
                      .isStillCurrent = std::move(isStillCurrent)};
    if (!co_await passesProfileApplyGates(run)) co_return;
    // Armed only after the gates: an apply turned away there leaves the profile state as it was.
    // The token is read after arming because arming a profile raises it, and a later rollback
    // compares against that value.
    armProfileApplyState(run.source, run.layout);
    run.runToken = profileApplyState_->profileApplyToken();
    isRestoringItemOrder.set(true);
    isRestoringItemOrderTimestamp.set(WallClock::now());
    if (stopsBeforeProfileApplyDiscovery(run)) co_return;
    if (!co_await discoverProfileApplyItems(run)) co_return;
    auto phases = runProfileLayoutPhases(run);
    co_await std::move(phases);
}

Task<bool> MenuBarItemManager::passesProfileApplyGates(const ApplyRunState& run) {
    if (!run.skipsStartupSettlingWait) co_await waitForStartupSettling();
    if (run.isAutomatic) {
        // A setting that is missing or not a boolean counts as enabled; only a stored false stops
        // the apply.
        const auto arrangement = defaults_.value(Defaults::rawValue(Defaults::Key::automaticArrangementEnabled));
        const bool* enabled = arrangement ? arrangement->getIf<bool>() : nullptr;
        if (enabled && !*enabled) {
            log_.info("Profile layout: skipping automatic apply; automaticArrangementEnabled is false (manual "
                      "arrangement only)");
            co_return false;
        }
        if (!areAutomaticMovesAllowed("Profile layout", false)) co_return false;
        if (!co_await moves_->waitForBulkApplyIdleGate()) {
            log_.info("Profile layout: deferring automatic apply because user input stayed active");
            co_return false;
        }
    }
    // Asked after the waits, since the task may have been cancelled or the plan overtaken
    // meanwhile. Nothing is armed yet, so returning false needs no cleanup.
    if (isTaskCancelled()) co_return false;
    if (!run.isCurrent()) {
        log_.info("applyProfileLayout: skipping automatic apply superseded during its idle wait");
        co_return false;
    }
    co_return true;
}

bool MenuBarItemManager::stopsBeforeProfileApplyDiscovery(ApplyRunState& run) {
    // With nothing to move, the profile goes straight to its commit instead of through the phases.
    if (run.layout.itemOrder.empty()) {
        log_.debug("applyProfileLayout: no item order, skipping");
        commitAndFinishProfileApply(run.source, {});
        endRestoringItemOrder();
        return true;
    }
    if (!collaborators.get()) {
        log_.error("applyProfileLayout: missing appState");
        // Finished without a commit, so the armed section order is not written to the store here.
        finishProfileApply(run.source, {});
        endRestoringItemOrder();
        return true;
    }
    run.hiddenControlItemWindowID = controlItemWindowID(MenuBarSectionName::hidden);
    run.alwaysHiddenControlItemWindowID = controlItemWindowID(MenuBarSectionName::alwaysHidden);
    return false;
}

Task<bool> MenuBarItemManager::discoverProfileApplyItems(ApplyRunState& run) {
    auto reading = readProfileLayoutItems();
    run.items = co_await std::move(reading);
    if (endsSupersededProfileApply(run, "item discovery")) co_return false;
    const int unresolved = LayoutSolver::countOfItemsWithUnresolvedSourcePID(run.items);
    // Stops when more than half of the items lack a source PID. Of 10 items, 5 unresolved give 10
    // < 10 and the apply goes on, while 6 give 10 < 12 and it ends.
    if (run.items.size() >= kFewestItemsForUnresolvedCheck &&
        run.items.size() < 2 * static_cast<std::size_t>(unresolved)) {
        log_.info(ProfileLayoutLogTexts::unresolvedSourcePIDs(unresolved, static_cast<std::int64_t>(run.items.size())));
        finishProfileApply(run.source, run.items);
        endRestoringItemOrder();
        co_return false;
    }
    run.isAnyMenuOpen = co_await isAnyItemMenuOpen();
    // Each wait gives a newer request room to take over, so the run is checked again before its
    // result is used.
    if (endsSupersededProfileApply(run, "its menu check")) co_return false;
    if (run.isAnyMenuOpen) {
        log_.info("applyProfileLayout: skipping, a menu bar item menu is open");
        finishProfileApply(run.source, run.items);
        endRestoringItemOrder();
        co_return false;
    }
    co_return true;
}

// Returns true once it has ended the run, and the caller must then stop. It neither commits nor
// rolls back; the refresh it schedules reads the bar as it now stands.
bool MenuBarItemManager::endsSupersededProfileApply(ApplyRunState& run, std::string_view stage) {
    if (run.isCurrent()) return false;
    log_.info("applyProfileLayout: abandoning automatic apply superseded during " + std::string(stage));
    finishProfileApply(run.source, run.items);
    schedulePostApplyRefresh();
    endRestoringItemOrder();
    return true;
}

}  // namespace vell
