/*
 * Works out which condition kinds the feature flags allow and which enabled triggers compete for
 * the same item. The conflict check first groups trigger IDs by the item they target, then
 * collects the groups with more than one member. Nothing is kept between calls.
 */
#include "Vell/UI/Triggers/TriggerGating.h"

#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include <map>

namespace vell {

std::optional<TriggerFeature> requiredFeature(TriggerConditionKind kind) {
    // Asks a throwaway initial condition of this kind, so the link between kind and feature is not
    // repeated here.
    return TriggerCondition::initial(kind).requiredFeature();
}

std::vector<TriggerConditionKind> enabledConditionKinds(const TriggerFeatureFlagsManager& flags) {
    std::vector<TriggerConditionKind> kinds;
    for (const TriggerConditionKind kind : allTriggerConditionKinds()) {
        const std::optional<TriggerFeature> feature = requiredFeature(kind);
        if (!feature || flags.isEnabled(*feature)) kinds.push_back(kind);
    }
    return kinds;
}

std::set<UUID> conflictingTriggerIDs(const std::vector<MenuBarItemTrigger>& triggers,
                                     const std::vector<TriggerItemOption>& itemOptions) {
    MenuBarItemTriggersManager::PresentItems present;
    for (const TriggerItemOption& option : itemOptions) {
        present.identifiers.insert(option.id);
        present.baseIdentifiers.emplace(option.id, option.baseIdentifier);
    }
    std::map<std::string, std::set<UUID>> claims;
    for (const MenuBarItemTrigger& trigger : triggers) {
        if (!trigger.isEnabled) continue;
        for (const TriggerTargetItem& target : trigger.allTargetItems()) {
            // Stored identifiers that resolve to the same present item share one key. A target
            // that does not resolve keeps its stored identifier as key, so triggers can also
            // conflict over an item that is not present.
            const std::string key =
                MenuBarItemTriggersManager::resolveTargetIdentifier(target.identifier, target.baseIdentifier, present)
                    .value_or(target.identifier);
            // Being a set, it counts a trigger that names one item twice only once, so a trigger
            // does not conflict with itself.
            if (!key.empty()) claims[key].insert(trigger.id);
        }
    }
    std::set<UUID> conflicting;
    for (const auto& [key, ids] : claims) {
        // If A targets x and y, B targets y and C targets z, only y has two claims, and the result
        // is A and B.
        if (ids.size() > 1) conflicting.insert(ids.begin(), ids.end());
    }
    return conflicting;
}

}  // namespace vell
