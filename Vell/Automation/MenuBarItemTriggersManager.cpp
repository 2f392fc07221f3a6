/*
 * Owns the trigger list and keeps what hangs on it in step. Each edit changes a copy and passes it
 * to changeTriggers, which sets it and calls handleTriggersChange with the list as it was before.
 * From there the controlled identifiers are refreshed, the list is stored, bookkeeping of triggers
 * that are gone is dropped, outdated waits are cancelled and an evaluation is scheduled. The
 * constructor loads the list without taking that path.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Automation/TriggerLogCategory.h"
#include "Vell/Foundation/TestHarness.h"

#include <algorithm>
#include <unordered_map>

namespace vell {

namespace {

constexpr Duration kListChangeEvaluationDelay = std::chrono::milliseconds(300);

std::set<UUID> idsOf(const std::vector<MenuBarItemTrigger>& triggers) {
    std::set<UUID> ids;
    for (const MenuBarItemTrigger& trigger : triggers) ids.insert(trigger.id);
    return ids;
}

// The triggers of `current` that `previous` lacks or holds otherwise; of two previous ones with one id the first
// counts.
std::set<UUID> changedTriggerIDs(const std::vector<MenuBarItemTrigger>& previous,
                                 const std::vector<MenuBarItemTrigger>& current) {
    std::unordered_map<UUID, const MenuBarItemTrigger*> previousByID;
    for (const MenuBarItemTrigger& trigger : previous) previousByID.try_emplace(trigger.id, &trigger);
    std::set<UUID> changed;
    for (const MenuBarItemTrigger& trigger : current) {
        // Compares by id and content, not by position, so reordering the list marks no trigger as
        // changed.
        const auto found = previousByID.find(trigger.id);
        if (found == previousByID.end() || *found->second != trigger) changed.insert(trigger.id);
    }
    return changed;
}

// Works on maps keyed by trigger id, whatever they hold.
template <class Value>
void keepOnlyEntriesOf(std::map<UUID, Value>& entries, const std::set<UUID>& ids) {
    std::erase_if(entries, [&](const auto& entry) { return !ids.contains(entry.first); });
}

}  // namespace

// Without an explicit choice, persistence is on except under the test harness. When it is off, the
// list starts empty and later changes are not written.
MenuBarItemTriggersManager::MenuBarItemTriggersManager(const SystemStateMonitor::Dependencies& systemState,
                                                       UserDefaults& defaults, std::optional<bool> persistenceEnabled)
    : workspace_(systemState.workspace),
      defaults_(defaults),
      diagLog_(kMenuBarItemTriggersLogCategory),
      persistenceEnabled_(persistenceEnabled.value_or(!runsUnderTestHarness())),
      featureFlags_(defaults),
      systemStateMonitor_(systemState) {
    requireMainActor();
    suppressPersist_ = true;
    triggers_.set(persistenceEnabled_ ? loadTriggers(defaults_) : std::vector<MenuBarItemTrigger>{});
    suppressPersist_ = false;
    // Called by hand, as the list was set without going through changeTriggers.
    refreshControlledIdentifiers();
}

// Detaches the tasks instead of cancelling them. A pending apply holds the manager weakly, so when
// it wakes it finds the manager gone and ends.
MenuBarItemTriggersManager::~MenuBarItemTriggersManager() {
    debouncedEvaluationTask_.detach();
    moveChain_.detach();
    for (auto& [id, task] : bookkeeping_.pendingApplyTasks) task.detach();
}

void MenuBarItemTriggersManager::setTriggers(std::vector<MenuBarItemTrigger> triggers) {
    requireMainActor();
    // Compared before the list is moved away. An equal list is not set again, but the follow-up
    // work in handleTriggersChange still runs.
    const bool differs = triggers != triggers_.get();
    changeTriggers(std::move(triggers), differs);
}

// A trigger with a number that is not finite is refused with a log entry, and the list stays as it
// was.
bool MenuBarItemTriggersManager::addTrigger(MenuBarItemTrigger trigger) {
    requireMainActor();
    if (refusesNonFiniteNumber(trigger)) return false;
    auto triggers = triggers_.get();
    triggers.push_back(std::move(trigger));
    changeTriggers(std::move(triggers), true);
    return true;
}

void MenuBarItemTriggersManager::removeTrigger(const UUID& id) {
    requireMainActor();
    auto triggers = triggers_.get();
    std::erase_if(triggers, [&](const MenuBarItemTrigger& trigger) { return trigger.id == id; });
    changeTriggers(std::move(triggers), true);
    // handleTriggersChange prunes these too, but it returns before that while suppressPersist_ is
    // set, so the id is cleared here in either case.
    bookkeeping_.lastAppliedReveal.erase(id);
    bookkeeping_.pendingMoveReveal.erase(id);
    bookkeeping_.pendingMoveItemIdentifiers.erase(id);
    bookkeeping_.lastAppliedItemIdentifiers.erase(id);
    removeRuntimeStatus(id);
    cancelPendingApply(id);
}

// Replaces the first trigger with the same id and keeps its place, and with it its priority.
// Returns false if there is none or if the new one holds a number that is not finite.
bool MenuBarItemTriggersManager::updateTrigger(MenuBarItemTrigger trigger) {
    requireMainActor();
    auto triggers = triggers_.get();
    const auto found = std::ranges::find(triggers, trigger.id, &MenuBarItemTrigger::id);
    if (found == triggers.end() || refusesNonFiniteNumber(trigger)) return false;
    *found = std::move(trigger);
    changeTriggers(std::move(triggers), true);
    return true;
}

// The target is the index the trigger has after the move: in A, B, C, moving 0 to 2 gives B, C, A.
// Both indexes must lie within the list, so the target is still a valid insert position once the
// list is one shorter. Anything else, or a move onto itself, does nothing.
void MenuBarItemTriggersManager::moveTrigger(std::size_t from, std::size_t to) {
    requireMainActor();
    auto triggers = triggers_.get();
    if (from >= triggers.size() || to == from || to >= triggers.size()) return;
    MenuBarItemTrigger moved = std::move(triggers[from]);
    triggers.erase(triggers.begin() + static_cast<std::ptrdiff_t>(from));
    changeTriggers(triggers, true);
    triggers.insert(triggers.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    changeTriggers(std::move(triggers), true);
}

// The trigger takes the index the other one has now, so it lands after it when moving down and
// before it when moving up. In A, B, C, moving A to C gives B, C, A, and moving C to A gives C, A,
// B. An unknown id does nothing.
void MenuBarItemTriggersManager::moveTrigger(const UUID& id, const UUID& relativeTo) {
    requireMainActor();
    const auto& triggers = triggers_.get();
    const auto from = std::ranges::find(triggers, id, &MenuBarItemTrigger::id);
    const auto to = std::ranges::find(triggers, relativeTo, &MenuBarItemTrigger::id);
    if (from == triggers.end() || to == triggers.end()) return;
    moveTrigger(static_cast<std::size_t>(from - triggers.begin()), static_cast<std::size_t>(to - triggers.begin()));
}

void MenuBarItemTriggersManager::changeTriggers(std::vector<MenuBarItemTrigger> triggers, bool announce) {
    // A copy, not a reference, because the set below replaces the list and the comparison needs
    // the old one.
    std::vector<MenuBarItemTrigger> previous = triggers_.get();
    if (announce) triggers_.set(std::move(triggers));
    handleTriggersChange(previous);
}

void MenuBarItemTriggersManager::handleTriggersChange(const std::vector<MenuBarItemTrigger>& previous) {
    refreshControlledIdentifiers();
    // The controlled identifiers are brought up to date even when the rest is suppressed.
    if (suppressPersist_) return;
    if (persistenceEnabled_) persistTriggers();
    const auto& current = triggers_.get();
    const std::set<UUID> ids = idsOf(current);
    pruneBookkeeping(ids);
    const std::set<UUID> changed = changedTriggerIDs(previous, current);
    // The ids are gathered first because cancelPendingApply erases from the map, which would
    // invalidate the iterator of a loop running over it.
    std::vector<UUID> waiting;
    for (const auto& [id, task] : bookkeeping_.pendingApplyTasks) waiting.push_back(id);
    for (const UUID& id : waiting) {
        // A wait for a changed trigger was queued from its old definition and carries its old
        // delay, so it goes. Unchanged triggers keep waiting.
        if (!ids.contains(id) || changed.contains(id)) cancelPendingApply(id);
    }
    refreshScriptOutcomes();
    refreshImageHashes();
    refreshAttentionSeekingItems();
    scheduleEvaluation(kListChangeEvaluationDelay);
}

// Leaves out the pending applies: their tasks must be cancelled and not just erased, which
// handleTriggersChange does through cancelPendingApply.
void MenuBarItemTriggersManager::pruneBookkeeping(const std::set<UUID>& ids) {
    keepOnlyEntriesOf(bookkeeping_.lastAppliedReveal, ids);
    keepOnlyEntriesOf(bookkeeping_.lastAppliedItemIdentifiers, ids);
    keepOnlyEntriesOf(bookkeeping_.pendingMoveReveal, ids);
    keepOnlyEntriesOf(bookkeeping_.pendingMoveItemIdentifiers, ids);
    auto statuses = runtimeStatuses_.get();
    keepOnlyEntriesOf(statuses, ids);
    // Set only if an entry went, so an edit that removes nothing does not touch the statuses.
    if (statuses != runtimeStatuses_.get()) runtimeStatuses_.set(std::move(statuses));
}

// Stops the task before dropping its handle, which makes runPendingApply end after its sleep.
// finishPendingApply must not use this for its own entry, as it runs inside that very task. With
// nothing pending the call does nothing.
void MenuBarItemTriggersManager::cancelPendingApply(const UUID& id) {
    if (const auto found = bookkeeping_.pendingApplyTasks.find(id); found != bookkeeping_.pendingApplyTasks.end()) {
        found->second.cancel();
        bookkeeping_.pendingApplyTasks.erase(found);
    }
    bookkeeping_.pendingApplyActions.erase(id);
}

void MenuBarItemTriggersManager::removeRuntimeStatus(const UUID& id) {
    auto statuses = runtimeStatuses_.get();
    statuses.erase(id);
    runtimeStatuses_.set(std::move(statuses));
}

// Returns true when the trigger must not enter the list, and logs the first field at fault.
// addTrigger and updateTrigger ask it before they change anything.
bool MenuBarItemTriggersManager::refusesNonFiniteNumber(const MenuBarItemTrigger& trigger) const {
    const auto field = trigger.firstNonFiniteNumber();
    if (!field) return false;
    diagLog_.error("Refused trigger \"" + trigger.name + "\" (" + trigger.id.string() + "): its " + *field +
                   " is not a finite number");
    return true;
}

}  // namespace vell
