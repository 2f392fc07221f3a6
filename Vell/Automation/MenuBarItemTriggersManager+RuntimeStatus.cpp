/*
 * Works out the status of a trigger and stores it by trigger id. runtimeStatus derives it from the
 * trigger, the feature flags and the bookkeeping, and falls back on the stored status for a few
 * outcomes; refreshRuntimeStatus writes the result back through setRuntimeStatus. When nothing
 * else decides, the trigger's conditions are evaluated, with the frontmost app read from the
 * workspace if a condition asks for it.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Workspace/Workspace.h"

#include <algorithm>

namespace vell {

namespace {

using TriggerStatus = MenuBarItemTriggerRuntimeStatus;

// Picks the outcomes that runtimeStatus cannot derive from the bookkeeping and so repeats as
// stored. The others are worked out anew, so a stored settling or moving does not outlast the
// entry behind it.
bool isKeptAsStored(const TriggerStatus& status) {
    switch (status.status) {
        case TriggerStatus::Case::overridden:
        case TriggerStatus::Case::deferred:
        case TriggerStatus::Case::unavailable:
        case TriggerStatus::Case::failed: return true;
        default: return false;
    }
}

}  // namespace

// One condition whose feature is off switches the whole trigger off, be it the main or an
// additional one. A condition that needs no feature passes.
bool MenuBarItemTriggersManager::isFeatureEnabled(const MenuBarItemTrigger& trigger) const {
    requireMainActor();
    const auto needsFeatureThatIsOff = [this](const TriggerCondition& condition) {
        const auto feature = condition.requiredFeature();
        return feature && !featureFlags_.isEnabled(*feature);
    };
    return !needsFeatureThatIsOff(trigger.condition) &&
           std::ranges::none_of(trigger.additionalConditions, needsFeatureThatIsOff);
}

// The order of the checks is the precedence. A trigger with a waiting apply and a stored failed
// status reports settling, and goes back to failed if the wait ends without a new status.
MenuBarItemTriggerRuntimeStatus MenuBarItemTriggersManager::runtimeStatus(const MenuBarItemTrigger& trigger) const {
    requireMainActor();
    if (!trigger.isEnabled) return TriggerStatus::of(TriggerStatus::Case::off);
    if (!isFeatureEnabled(trigger)) return TriggerStatus::of(TriggerStatus::Case::inactive);
    if (bookkeeping_.pendingApplyTasks.contains(trigger.id)) return TriggerStatus::of(TriggerStatus::Case::settling);
    if (bookkeeping_.pendingMoveReveal.contains(trigger.id)) return TriggerStatus::of(TriggerStatus::Case::moving);
    const auto& statuses = runtimeStatuses_.get();
    if (const auto stored = statuses.find(trigger.id); stored != statuses.end() && isKeptAsStored(stored->second)) {
        return stored->second;
    }
    // With no wait, move or kept outcome, the last applied action decides, even if the conditions
    // have changed since.
    if (const auto applied = bookkeeping_.lastAppliedReveal.find(trigger.id);
        applied != bookkeeping_.lastAppliedReveal.end()) {
        return TriggerStatus::of(applied->second ? TriggerStatus::Case::active : TriggerStatus::Case::idle);
    }
    // Nothing has been applied yet: conditions that hold mean an apply is still to come, hence
    // pending.
    const bool holds = trigger.isActive(evaluationState(trigger, currentSystemState()), WallClock::now(), calendar_);
    return TriggerStatus::of(holds ? TriggerStatus::Case::pending : TriggerStatus::Case::idle);
}

// Changes a copy of the map and sets it as a whole. An equal status returns early, so the value is
// not set again for nothing.
void MenuBarItemTriggersManager::setRuntimeStatus(MenuBarItemTriggerRuntimeStatus status, const UUID& id) {
    requireMainActor();
    auto statuses = runtimeStatuses_.get();
    if (const auto stored = statuses.find(id); stored != statuses.end() && stored->second == status) return;
    statuses.insert_or_assign(id, std::move(status));
    runtimeStatuses_.set(std::move(statuses));
}

// Also clears up: an id that is no longer in the list loses its stored status.
void MenuBarItemTriggersManager::refreshRuntimeStatus(const UUID& id) {
    requireMainActor();
    const auto& triggers = triggers_.get();
    const auto found = std::ranges::find(triggers, id, &MenuBarItemTrigger::id);
    if (found == triggers.end()) {
        removeRuntimeStatus(id);
        return;
    }
    setRuntimeStatus(runtimeStatus(*found), id);
}

// Takes the state by value, so the app read here replaces the one in this trigger's copy alone.
// Without a frontmost app the bundle id becomes empty rather than keeping the earlier one.
SystemState MenuBarItemTriggersManager::evaluationState(const MenuBarItemTrigger& trigger, SystemState state) const {
    requireMainActor();
    if (!hasFrontmostAppCondition(trigger)) return state;
    const auto frontmost = workspace_.frontmostApplication();
    state.frontmostAppBundleID = frontmost ? frontmost->bundleIdentifier : std::nullopt;
    return state;
}

bool MenuBarItemTriggersManager::hasFrontmostAppCondition(const MenuBarItemTrigger& trigger) {
    const auto isFrontmostApp = [](const TriggerCondition& condition) {
        return std::holds_alternative<conditions::FrontmostApp>(condition.payload);
    };
    return isFrontmostApp(trigger.condition) || std::ranges::any_of(trigger.additionalConditions, isFrontmostApp);
}

}  // namespace vell
