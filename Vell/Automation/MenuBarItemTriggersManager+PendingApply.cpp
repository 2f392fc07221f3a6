/*
 * Holds a trigger's reveal or hide back until its settle delay has passed, then works out afresh
 * what to do. queuePendingApply records the action and starts a task, both kept in the bookkeeping
 * under the trigger's id; runPendingApply sleeps and hands over to finishPendingApply. That one
 * resolves the priority actions again from the state of that moment, so the queued action is not
 * what gets applied. The outcome is a move through applyTriggerAction, a status saying that the
 * items already stand right, or a reset when the trigger has no action left.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

using Case = MenuBarItemTriggerRuntimeStatus::Case;

std::string sectionText(MenuBarSectionName section) {
    switch (section) {
        case MenuBarSectionName::visible: return "visible section";
        case MenuBarSectionName::hidden: return "hidden section";
        case MenuBarSectionName::alwaysHidden: return "always-hidden section";
    }
    // Reached by a value outside the enumerators, which then reads as hidden.
    return "hidden section";
}

std::string joinedNames(const std::vector<std::string>& names) {
    std::string joined;
    // The separator goes before a name once there is text, so {"A", "B"} gives "A, B" with nothing
    // trailing.
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

std::string revealText(bool reveal) { return reveal ? "true" : "false"; }

std::string pendingApplyWaitSince(ContinuousInstant queuedAt) {
    return MenuBarItemTriggersManager::formattedSeconds(
        std::chrono::duration<double>(ContinuousClock::now() - queuedAt).count());
}

}  // namespace

void MenuBarItemTriggersManager::queuePendingApply(const UUID& id, bool reveal, std::vector<std::string> identifiers) {
    requireMainActor();
    // The same action is already waiting, so its task goes on with the time it has left; starting
    // over would push the apply back on each repeated request. The identifiers are compared as
    // lists, so another order counts as another action.
    const auto waitingAction = bookkeeping_.pendingApplyActions.find(id);
    if (bookkeeping_.pendingApplyTasks.contains(id) && waitingAction != bookkeeping_.pendingApplyActions.end() &&
        waitingAction->second.reveal == reveal && waitingAction->second.identifiers == identifiers) {
        setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(Case::settling), id);
        return;
    }
    // Read before the cancel below, which erases the entry.
    const bool replaced = bookkeeping_.pendingApplyTasks.contains(id);
    // Comes before the lookup, so that an id without a trigger ends with nothing pending.
    cancelPendingApply(id);
    const auto& triggers = triggers_.get();
    const auto trigger = std::ranges::find(triggers, id, &MenuBarItemTrigger::id);
    if (trigger == triggers.end()) return;
    const Duration delay = settleDelay(*trigger);
    setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(Case::settling), id);
    const ContinuousInstant queuedAt = ContinuousClock::now();
    diagLog_.debug("Trigger " + triggerLabel(*trigger) + " " + (replaced ? "replaced pending; " : "") +
                   "queued pending apply for " + formattedSeconds(std::chrono::duration<double>(delay).count()));
    // Kept for the comparison at the top of this method; finishPendingApply erases it without
    // reading it.
    bookkeeping_.pendingApplyActions[id] = {.reveal = reveal, .identifiers = std::move(identifiers)};
    bookkeeping_.pendingApplyTasks[id] = startTask(mainExecutor(), runPendingApply(self_, id, *trigger, queuedAt, delay));
}

// Takes its arguments by value, since they must live in the coroutine frame through the sleep
// while the trigger list may change. The manager is held weakly, so a wait does not keep it in use
// and ends quietly once it is gone.
Task<void> MenuBarItemTriggersManager::runPendingApply(std::weak_ptr<MenuBarItemTriggersManager*> manager, UUID id,
                                                        MenuBarItemTrigger queued, ContinuousInstant queuedAt,
                                                        Duration delay) {
    co_await sleepUnlessCancelled(delay);
    // A cancelled wait must stop here. It would otherwise reach finishPendingApply and drop the
    // entries of the task that replaced it under the same id.
    if (isTaskCancelled()) co_return;
    const auto alive = manager.lock();
    if (!alive) co_return;
    (*alive)->finishPendingApply(id, queued, queuedAt);
}

// Drops the task's own entries first: runtimeStatus reports settling for as long as
// pendingApplyTasks holds the id, so the refresh below would otherwise show a wait that is over.
void MenuBarItemTriggersManager::finishPendingApply(const UUID& id, const MenuBarItemTrigger& queued,
                                                    ContinuousInstant queuedAt) {
    // The handle goes without a cancel: this is the task it stands for.
    if (const auto own = bookkeeping_.pendingApplyTasks.find(id); own != bookkeeping_.pendingApplyTasks.end()) {
        own->second.detach();
        bookkeeping_.pendingApplyTasks.erase(own);
    }
    bookkeeping_.pendingApplyActions.erase(id);
    const auto& triggers = triggers_.get();
    const auto found = std::ranges::find(triggers, id, &MenuBarItemTrigger::id);
    // During the wait the trigger may have been removed, switched off, left without targets or
    // lost a feature it needs.
    if (found == triggers.end() || !found->isEnabled || found->targetIdentifiers().empty() || !isFeatureEnabled(*found)) {
        refreshRuntimeStatus(id);
        // The label comes from the queued copy, as the list may no longer hold the trigger.
        diagLog_.debug("Trigger " + triggerLabel(queued) + " pending apply expired after " +
                       pendingApplyWaitSince(queuedAt) + " but trigger is no longer available");
        return;
    }
    const MenuBarItemTrigger current = *found;
    // Resolves all triggers, not just this one, because an earlier trigger in the list may have
    // claimed some or all of its items.
    const PriorityDecisions decisions = resolvePriorityActions(currentSystemState(), presentItems(), WallClock::now());
    refreshControlledIdentifiers();
    const auto host = moveHost_.lock();
    if (host) host->updateTriggerControlledItems(controlledByDecisions(decisions));
    const std::string expired = "Trigger " + triggerLabel(current) + " pending apply expired after " +
                                pendingApplyWaitSince(queuedAt);
    if (const auto action = decisions.actions.find(id); action != decisions.actions.end()) {
        const bool reveal = action->second.reveal;
        const std::vector<std::string>& identifiers = action->second.identifiers;
        // The record of the last apply is not enough by itself: the items must also stand in the
        // section now. If either check fails, the move is requested again.
        if (isAlreadyApplied(reveal, identifiers, id) && host &&
            areItemsAlreadyInSection(reveal, identifiers, current, *host)) {
            setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(reveal ? Case::active : Case::idle), id);
            diagLog_.debug(expired + "; already applied reveal=" + revealText(reveal));
        } else {
            diagLog_.debug(expired + "; applying reveal=" + revealText(reveal));
            applyTriggerAction(current, reveal, identifiers);
        }
        return;
    }
    // No action is left when the trigger's items are not present, are all claimed by active
    // triggers before it, or, while it is inactive, are claimed by an active trigger or already
    // hidden by an earlier inactive one.
    resetAppliedState(id);
    const MenuBarItemTriggerRuntimeStatus status = statusWithoutAction(id, decisions);
    setRuntimeStatus(status, id);
    if (status.status == Case::overridden) {
        diagLog_.debug(expired + "; overridden by " + joinedNames(status.overridingNames));
    }
    diagLog_.debug(expired + "; no priority action remains");
}

// Narrows the action to the items present now and queues their move. If none is left, the trigger
// becomes unavailable and no move is recorded.
void MenuBarItemTriggersManager::applyTriggerAction(const MenuBarItemTrigger& trigger, bool reveal,
                                                    const std::vector<std::string>& identifiers) {
    requireMainActor();
    const auto host = moveHost_.lock();
    if (!host) return;
    const PresentItems present = presentItems();
    std::vector<std::string> kept;
    std::ranges::copy_if(identifiers, std::back_inserter(kept),
                         [&](const std::string& identifier) { return present.identifiers.contains(identifier); });
    const UUID& id = trigger.id;
    if (kept.empty()) {
        setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(Case::unavailable), id);
        return;
    }
    // The pending move is recorded before the status is set, since runtimeStatus derives moving
    // from this entry.
    bookkeeping_.pendingMoveReveal[id] = reveal;
    bookkeeping_.pendingMoveItemIdentifiers[id] = {kept.begin(), kept.end()};
    setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(Case::moving), id);
    const MenuBarSectionName section = reveal ? trigger.revealSection : trigger.hideSection;
    diagLog_.debug("Trigger " + triggerLabel(trigger) + " reveal=" + revealText(reveal) + "; moving " +
                   std::to_string(kept.size()) + " item(s) to " + sectionText(section));
    // Hands the list over by move, so the log line above has to read its size first.
    enqueueTriggerMove(trigger, reveal, std::move(kept), section);
}

// Tells whether each of the identifiers stands in the section the action would move it to. One
// item elsewhere is enough for false, and the order within the section does not matter.
bool MenuBarItemTriggersManager::areItemsAlreadyInSection(bool reveal, const std::vector<std::string>& identifiers,
                                                          const MenuBarItemTrigger& trigger,
                                                          const TriggerMoveHost& host) const {
    requireMainActor();
    MenuBarSectionName section = reveal ? trigger.revealSection : trigger.hideSection;
    if (section == MenuBarSectionName::alwaysHidden) {
        if (!host.isAlwaysHiddenSectionEnabled()) {
            // With the always-hidden section switched off, the items are looked for in the hidden
            // section instead.
            section = MenuBarSectionName::hidden;
        } else if (!host.alwaysHiddenControlItemHasWindow()) {
            // Without a window for the control item the placement is not taken as confirmed, so
            // the caller goes on to apply the action.
            return false;
        }
    }
    const std::vector<std::string> standing = host.sectionItemIdentifiers(section);
    return std::ranges::all_of(identifiers, [&](const std::string& identifier) {
        return std::ranges::find(standing, identifier) != standing.end();
    });
}

}  // namespace vell
