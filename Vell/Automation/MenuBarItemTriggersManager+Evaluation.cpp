/*
 * Turns the current system state into one decision per trigger and starts, queues or skips the
 * matching move. A scheduled evaluation waits out its delay, takes a snapshot of the state and
 * hands it to the evaluation pass. The pass drops bookkeeping of triggers that are gone, resolves
 * priorities once for all triggers, tells the host which items are controlled and then goes
 * through the triggers one by one. Everything runs on the main actor.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/Clock.h"

namespace vell {

// The latest request wins, whether sooner or later than the one it replaces: 1 s followed by 200
// ms leaves only the 200 ms wait.
void MenuBarItemTriggersManager::scheduleEvaluation(Duration delay) {
    requireMainActor();
    debouncedEvaluationTask_.cancel();
    debouncedEvaluationTask_ = startTask(mainExecutor(), evaluateAfter(self_, delay));
}

// Holds the manager weakly, so a sleeping evaluation does not keep it alive. Locking secures only
// the pointer to the manager, so no suspension may come between the lock and the last use of self.
Task<void> MenuBarItemTriggersManager::evaluateAfter(std::weak_ptr<MenuBarItemTriggersManager*> manager,
                                                      Duration delay) {
    co_await sleepUnlessCancelled(delay);
    // A task cancelled after its sleep was over still ends here.
    if (isTaskCancelled()) co_return;
    const auto alive = manager.lock();
    if (!alive) co_return;
    MenuBarItemTriggersManager& self = **alive;
    self.evaluate(self.currentSystemState(), true);
}

SystemState MenuBarItemTriggersManager::currentSystemState() const {
    requireMainActor();
    SystemState state = systemStateMonitor_.state().get();
    // The samples kept by the manager replace whatever the monitor's state holds in these fields.
    state.scriptOutcomes = scriptOutcomes_;
    state.imageHashes = imageHashes_;
    state.exactImageHashes = exactImageHashes_;
    state.itemsSeekingAttention = itemsSeekingAttention();
    return state;
}

std::set<std::string> MenuBarItemTriggersManager::itemsSeekingAttention() const {
    requireMainActor();
    const auto host = moveHost_.lock();
    if (!host || !featureFlags_.isEnabled(TriggerFeature::attentionSeeking)) return {};
    return host->identifiersSeekingAttention();
}

void MenuBarItemTriggersManager::evaluate(const SystemState& state, bool immediate) {
    requireMainActor();
    // Sent before the guards below, so passes that end early are announced too.
    evaluationPasses_.send({state, immediate});
    const auto host = moveHost_.lock();
    if (!host) return;
    const PresentItems present = presentItems();
    // Returning before the pruning keeps bookkeeping and waiting applies intact while no items are
    // known.
    if (present.identifiers.empty()) {
        diagLog_.debug("Skipping trigger evaluation until the first non-empty item cache");
        return;
    }
    // A copy: what a trigger's branch calls may change the list.
    const std::vector<MenuBarItemTrigger> triggers = triggers_.get();
    std::set<UUID> ids;
    for (const MenuBarItemTrigger& trigger : triggers) ids.insert(trigger.id);
    pruneBookkeeping(ids);
    // Collected first, so that cancelling cannot disturb the iteration over the task map.
    std::vector<UUID> waiting;
    for (const auto& [id, task] : bookkeeping_.pendingApplyTasks) {
        if (!ids.contains(id)) waiting.push_back(id);
    }
    for (const UUID& id : waiting) cancelPendingApply(id);
    const PriorityDecisions decisions = resolvePriorityActions(state, present, WallClock::now());
    refreshControlledIdentifiers();
    host->updateTriggerControlledItems(controlledByDecisions(decisions));
    for (const MenuBarItemTrigger& trigger : triggers) evaluateTrigger(trigger, decisions, *host, immediate);
}

std::set<std::string> MenuBarItemTriggersManager::controlledByDecisions(const PriorityDecisions& decisions) {
    std::set<std::string> controlled;
    for (const auto& [id, action] : decisions.actions) controlled.insert(action.identifiers.begin(), action.identifiers.end());
    return controlled;
}

// The order of the branches matters: an action already applied or already under way must be
// recognised before a new move is started. Disabled triggers and those without targets are left
// alone here.
void MenuBarItemTriggersManager::evaluateTrigger(const MenuBarItemTrigger& trigger, const PriorityDecisions& decisions,
                                                 const TriggerMoveHost& host, bool immediate) {
    using Case = MenuBarItemTriggerRuntimeStatus::Case;
    const UUID& id = trigger.id;
    if (!trigger.isEnabled || trigger.targetIdentifiers().empty()) return;
    if (!isFeatureEnabled(trigger)) {
        resetAppliedState(id);
        setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(Case::inactive), id);
        return;
    }
    const auto action = decisions.actions.find(id);
    if (action == decisions.actions.end()) {
        resetAppliedState(id);
        setRuntimeStatus(statusWithoutAction(id, decisions), id);
        return;
    }
    const bool reveal = action->second.reveal;
    const std::vector<std::string>& identifiers = action->second.identifiers;
    // The record alone is not enough: when an item has since left its section, this fails and the
    // move can be made again.
    if (isAlreadyApplied(reveal, identifiers, id) && areItemsAlreadyInSection(reveal, identifiers, trigger, host)) {
        cancelPendingApply(id);
        setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(reveal ? Case::active : Case::idle), id);
    } else if (isMovePending(reveal, identifiers, id)) {
        // The same move is already under way, so a waiting apply would only repeat it.
        cancelPendingApply(id);
        setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(Case::moving), id);
    } else if (identifiers.empty()) {
        setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(Case::unavailable), id);
    } else if (immediate && !hasFrontmostAppCondition(trigger)) {
        // A trigger with a frontmost app condition never takes this shortcut; even in an immediate
        // pass it goes through the queue below.
        cancelPendingApply(id);
        applyTriggerAction(trigger, reveal, identifiers);
    } else {
        queuePendingApply(id, reveal, identifiers);
    }
}

MenuBarItemTriggerRuntimeStatus MenuBarItemTriggersManager::statusWithoutAction(const UUID& id,
                                                                                const PriorityDecisions& decisions) {
    using Case = MenuBarItemTriggerRuntimeStatus::Case;
    // Being overridden is reported ahead of being unavailable when both apply.
    if (const auto names = decisions.overridingNames.find(id); names != decisions.overridingNames.end()) {
        return MenuBarItemTriggerRuntimeStatus::overridden(names->second);
    }
    return MenuBarItemTriggerRuntimeStatus::of(decisions.unavailable.contains(id) ? Case::unavailable : Case::idle);
}

}  // namespace vell
