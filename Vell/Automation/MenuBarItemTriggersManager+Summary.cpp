/*
 * Builds the summary of the first usable trigger that targets an item, with its conditions
 * described for the current time, calendar and workspace, or gives nullopt when no such trigger is
 * found.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

std::optional<MenuBarItemTriggerSummary> MenuBarItemTriggersManager::triggerSummary(
    const std::string& itemIdentifier) const {
    requireMainActor();
    const std::optional<MenuBarItemTrigger> trigger = triggerForItemIdentifier(itemIdentifier);
    if (!trigger) return std::nullopt;
    return MenuBarItemTriggerSummary{
        .name = trigger->name,
        .itemDisplayName = trigger->itemDisplayName,
        .conditionSummary =
            trigger->conditionSummary({.workspace = workspace_, .calendar = calendar_, .now = WallClock::now()}),
    };
}

}  // namespace vell
