/*
 * Works out how long a trigger's conditions must hold before they count, and answers from the
 * bookkeeping whether an action was already applied or still waits as a move. Each of the two
 * records is a pair of maps keyed by trigger id, one for the direction and one for the set of
 * items. An action matches only when both maps agree, so the two are erased together.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vell {

namespace {

using namespace std::chrono_literals;

// How long a change of one condition must last before it counts.
Duration settleDelayOf(const TriggerCondition& condition) {
    const auto& payload = condition.payload;
    if (std::holds_alternative<conditions::BatteryBelow>(payload) ||
        std::holds_alternative<conditions::BatteryAtOrAbove>(payload)) {
        return 6s;
    }
    if (std::holds_alternative<conditions::ScriptResult>(payload) ||
        std::holds_alternative<conditions::ImageChanged>(payload)) {
        return 2s;
    }
    if (std::holds_alternative<conditions::FrontmostApp>(payload)) return 1500ms;
    if (std::holds_alternative<conditions::AppRunning>(payload)) return 500ms;
    return 1s;
}

// Items are compared as sets, so order and repeats do not matter: b, a, a matches a stored {a, b}.
// An id missing from either map never matches, even for an empty list.
template <class Reveal, class Identifiers>
bool holdsAction(const Reveal& reveals, const Identifiers& identifierSets, bool reveal,
                 const std::vector<std::string>& identifiers, const UUID& id) {
    const auto revealed = reveals.find(id);
    const auto items = identifierSets.find(id);
    return revealed != reveals.end() && revealed->second == reveal && items != identifierSets.end() &&
           items->second == std::set<std::string>(identifiers.begin(), identifiers.end());
}

}  // namespace

// An override replaces the conditions' delays outright, even when it is shorter; zero, negative or
// non-finite means no wait.
Duration MenuBarItemTriggersManager::settleDelay(const MenuBarItemTrigger& trigger) const {
    requireMainActor();
    if (const auto override = trigger.settleSecondsOverride) {
        // Nothing that is not finite is ever waited for: an infinity would keep the trigger settling for ever.
        return std::isfinite(*override) && *override > 0 ? seconds(*override) : Duration::zero();
    }
    // The slowest condition decides: a frontmost app (1.5 s) together with a battery level (6 s)
    // gives 6 s.
    Duration longest = settleDelayOf(trigger.condition);
    for (const TriggerCondition& condition : trigger.additionalConditions) {
        longest = std::max(longest, settleDelayOf(condition));
    }
    return longest;
}

bool MenuBarItemTriggersManager::isAlreadyApplied(bool reveal, const std::vector<std::string>& identifiers,
                                                  const UUID& id) const {
    return holdsAction(bookkeeping_.lastAppliedReveal, bookkeeping_.lastAppliedItemIdentifiers, reveal, identifiers, id);
}

bool MenuBarItemTriggersManager::isMovePending(bool reveal, const std::vector<std::string>& identifiers,
                                               const UUID& id) const {
    return holdsAction(bookkeeping_.pendingMoveReveal, bookkeeping_.pendingMoveItemIdentifiers, reveal, identifiers, id);
}

void MenuBarItemTriggersManager::clearPendingMove(const UUID& id) {
    requireMainActor();
    bookkeeping_.pendingMoveReveal.erase(id);
    bookkeeping_.pendingMoveItemIdentifiers.erase(id);
}

// Afterwards neither isAlreadyApplied nor isMovePending holds for this trigger, so its next action
// is treated as new.
void MenuBarItemTriggersManager::resetAppliedState(const UUID& id) {
    requireMainActor();
    cancelPendingApply(id);
    clearPendingMove(id);
    bookkeeping_.lastAppliedReveal.erase(id);
    bookkeeping_.lastAppliedItemIdentifiers.erase(id);
}

// The format is chosen before rounding: 12.34 gives "12.3s", 0.5 gives "0.500s" and 9.9996 gives
// "10.000s".
std::string MenuBarItemTriggersManager::formattedSeconds(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, seconds >= 10 ? "%.1fs" : "%.3fs", seconds);
    return text;
}

}  // namespace vell
