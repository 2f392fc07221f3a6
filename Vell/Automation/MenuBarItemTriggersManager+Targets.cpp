/*
 * Turns the triggers' targets into identifiers of items now present and decides which trigger acts
 * on which item. presentItems takes the items from the host, resolveTargetIdentifier matches one
 * target against them, and the controlled identifiers, the lookup by item and the priority
 * decisions all build on that. Triggers that are switched off or lack a feature are left out
 * throughout. The order of the trigger list is the priority order.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>

namespace vell {

namespace {

// The identifiers the trigger's targets resolve to, each once, in the order first reached.
std::vector<std::string> resolvedTargets(const MenuBarItemTrigger& trigger,
                                         const MenuBarItemTriggersManager::PresentItems& present) {
    std::vector<std::string> resolved;
    for (const TriggerTargetItem& target : trigger.allTargetItems()) {
        const auto identifier =
            MenuBarItemTriggersManager::resolveTargetIdentifier(target.identifier, target.baseIdentifier, present);
        if (identifier && std::ranges::find(resolved, *identifier) == resolved.end()) resolved.push_back(*identifier);
    }
    return resolved;
}

// Also drops repeats within the added list, since each one is looked up in the list as it grows.
void appendFirstOccurrences(std::vector<std::string>& list, const std::vector<std::string>& more) {
    for (const std::string& identifier : more) {
        if (std::ranges::find(list, identifier) == list.end()) list.push_back(identifier);
    }
}

// A later action of the same kind extends the earlier one; one of the other kind replaces it.
void mergePriorityAction(bool reveal, const std::vector<std::string>& identifiers, const UUID& id,
                         std::map<UUID, MenuBarItemTriggersManager::TriggerPriorityAction>& actions) {
    // An id meets an earlier action when two triggers in the list share it. As reveals are merged
    // before hides, a hide from the second replaces a reveal from the first.
    const auto existing = actions.find(id);
    if (existing != actions.end() && existing->second.reveal == reveal) {
        appendFirstOccurrences(existing->second.identifiers, identifiers);
        return;
    }
    MenuBarItemTriggersManager::TriggerPriorityAction action{.reveal = reveal};
    appendFirstOccurrences(action.identifiers, identifiers);
    actions[id] = std::move(action);
}

}  // namespace

// The controlled identifiers depend on the host's present items, so a new host means working them
// out again.
void MenuBarItemTriggersManager::setMoveHost(std::weak_ptr<TriggerMoveHost> host) {
    requireMainActor();
    moveHost_ = std::move(host);
    refreshControlledIdentifiers();
}

// An exact match wins. Failing that, the base identifier counts if exactly one present item has
// it: with base "a", a lone "a:1" is the match, but "a:1" and "a:2" together give nullopt, as
// nothing tells which is meant.
std::optional<std::string> MenuBarItemTriggersManager::resolveTargetIdentifier(
    const std::string& identifier, const std::optional<std::string>& baseIdentifier, const PresentItems& present) {
    if (identifier.empty()) return std::nullopt;
    if (present.identifiers.contains(identifier)) return identifier;
    if (!baseIdentifier) return std::nullopt;
    std::optional<std::string> match;
    for (const auto& [candidate, base] : present.baseIdentifiers) {
        if (base != *baseIdentifier) continue;
        if (match) return std::nullopt;
        match = candidate;
    }
    return match;
}

// Without a host the result is empty, so no target resolves and the triggers count as having no
// items.
MenuBarItemTriggersManager::PresentItems MenuBarItemTriggersManager::presentItems() const {
    requireMainActor();
    PresentItems present;
    const auto host = moveHost_.lock();
    if (!host) return present;
    for (TriggerMoveHost::PresentItem& item : host->presentItems()) {
        // Must come before the next line, which moves the identifier away.
        present.identifiers.insert(item.identifier);
        present.baseIdentifiers.try_emplace(std::move(item.identifier), std::move(item.baseIdentifier));
    }
    return present;
}

// Collects the present targets of the usable triggers whether or not their conditions hold, and
// sets the value only if the set differs.
void MenuBarItemTriggersManager::refreshControlledIdentifiers() {
    const PresentItems present = presentItems();
    std::set<std::string> controlled;
    for (const MenuBarItemTrigger& trigger : triggers_.get()) {
        if (!trigger.isEnabled || !isFeatureEnabled(trigger)) continue;
        for (std::string& identifier : resolvedTargets(trigger, present)) controlled.insert(std::move(identifier));
    }
    if (controlled != controlledIdentifiers_.get()) controlledIdentifiers_.set(std::move(controlled));
}

// If several triggers target the item, the first in the list is returned, without regard to
// whether its conditions hold.
std::optional<MenuBarItemTrigger> MenuBarItemTriggersManager::triggerForItemIdentifier(
    const std::string& identifier) const {
    requireMainActor();
    if (identifier.empty()) return std::nullopt;
    const PresentItems present = presentItems();
    for (const MenuBarItemTrigger& trigger : triggers_.get()) {
        if (!trigger.isEnabled || !isFeatureEnabled(trigger)) continue;
        const std::vector<std::string> resolved = resolvedTargets(trigger, present);
        if (std::ranges::find(resolved, identifier) != resolved.end()) return trigger;
    }
    return std::nullopt;
}

// Lets active triggers claim their items in list order, then has inactive ones hide what is left.
// Say A (x, y) and B (y, z) are active and C (z, w) is not: A reveals x and y, B reveals z and is
// noted as overridden by A, and C hides w alone.
MenuBarItemTriggersManager::PriorityDecisions MenuBarItemTriggersManager::resolvePriorityActions(
    const SystemState& state, const PresentItems& present, WallInstant now) const {
    requireMainActor();
    PriorityDecisions decisions;
    std::map<std::string, const MenuBarItemTrigger*> owners;
    std::vector<std::pair<const MenuBarItemTrigger*, std::vector<std::string>>> inactive;
    // The owners and the inactive ones point into it until the end.
    const auto& triggers = triggers_.get();
    for (const MenuBarItemTrigger& trigger : triggers) {
        if (!trigger.isEnabled || trigger.targetIdentifiers().empty() || !isFeatureEnabled(trigger)) continue;
        std::vector<std::string> resolved = resolvedTargets(trigger, present);
        if (resolved.empty()) {
            decisions.unavailable.insert(trigger.id);
            continue;
        }
        if (!trigger.isActive(evaluationState(trigger, state), now, calendar_)) {
            // Put off until the loop is over, because an active trigger further down may still
            // claim these items.
            inactive.emplace_back(&trigger, std::move(resolved));
            continue;
        }
        std::vector<std::string> claimed;
        std::set<std::string> overriding;
        for (const std::string& identifier : resolved) {
            // try_emplace leaves an existing owner in place, so the first active trigger keeps the
            // item. The targets are already free of repeats, so a trigger does not run into its
            // own claim.
            const auto [owner, claimedNow] = owners.try_emplace(identifier, &trigger);
            if (claimedNow) {
                claimed.push_back(identifier);
            } else {
                overriding.insert(triggerLabel(*owner->second));
            }
        }
        if (!claimed.empty()) mergePriorityAction(true, claimed, trigger.id, decisions.actions);
        // A trigger can have both a reveal action and overriding names, when it got some of its
        // items but not all. The set gives each name once, in sorted order.
        if (!overriding.empty()) decisions.overridingNames[trigger.id].assign(overriding.begin(), overriding.end());
    }
    std::set<std::string> hidden;
    for (const auto& [trigger, resolved] : inactive) {
        std::vector<std::string> hideList;
        for (const std::string& identifier : resolved) {
            // The owner check has to come first, so that a claimed item is not entered in hidden.
            // The insert succeeds once per item, which leaves the hide to the first inactive
            // trigger that targets it.
            if (!owners.contains(identifier) && hidden.insert(identifier).second) hideList.push_back(identifier);
        }
        if (!hideList.empty()) mergePriorityAction(false, hideList, trigger->id, decisions.actions);
    }
    return decisions;
}

}  // namespace vell
