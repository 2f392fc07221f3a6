/*
 * Brings stored trigger targets to the current form by passing each trigger's own item and each of
 * its additional items through the same repair.
 */
#include "Vell/Automation/TriggerLegacyTargets.h"

#include "Vell/Items/InstanceSuffix.h"
#include "Vell/Items/MenuBarItemTag.h"

namespace vell {

namespace {

constexpr std::string_view kLegacyBatteryIdentifier = "battery-item";

const std::string& batteryIdentifier() {
    static const std::string kIdentifier =
        MenuBarItemTag{MenuBarItemTag::Namespace::controlCenter(), "Battery"}.tagIdentifier();
    return kIdentifier;
}

void repairTarget(std::string& identifier, std::string& displayName, std::optional<std::string>& baseIdentifier) {
    if (identifier == kLegacyBatteryIdentifier) {
        identifier = batteryIdentifier();
        // Only an empty name or one that repeats the old identifier is replaced; another name
        // stays.
        if (displayName.empty() || displayName == kLegacyBatteryIdentifier) displayName = "Battery";
    }
    // Comes after the identifier is replaced, so a battery target gets its base from the new
    // identifier. A base already there is kept.
    if (!baseIdentifier) baseIdentifier = legacyBaseIdentifier(identifier);
}

}  // namespace

std::vector<MenuBarItemTrigger> repairingLegacyTargets(std::vector<MenuBarItemTrigger> triggers) {
    for (MenuBarItemTrigger& trigger : triggers) {
        repairTarget(trigger.itemIdentifier, trigger.itemDisplayName, trigger.itemBaseIdentifier);
        for (TriggerTargetItem& item : trigger.additionalItems) {
            repairTarget(item.identifier, item.displayName, item.baseIdentifier);
        }
    }
    return triggers;
}

std::optional<std::string> legacyBaseIdentifier(std::string_view identifier) {
    const auto firstColon = identifier.find(':');
    // For "app:" the colon is at 3 and 3 + 1 is the size, so there is no base.
    if (firstColon == std::string_view::npos || firstColon + 1 == identifier.size()) return std::nullopt;
    if (splitInstanceSuffix(identifier)) return std::nullopt;
    return std::string(identifier);
}

}  // namespace vell
