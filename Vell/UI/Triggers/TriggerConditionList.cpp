/*
 * Works out what a trigger's condition controls offer and show, and writes their edits back
 * through a binding. An edit reads the whole trigger, changes that copy and sets it again, so
 * nothing is held here between calls. Positions are checked against the trigger as it is at the
 * moment of the call, because a control may have been built for a longer list.
 */
#include "Vell/UI/Triggers/TriggerConditionList.h"

#include <algorithm>
#include <string_view>

namespace vell {

namespace {

std::string_view combinatorTitle(TriggerCombinator combinator) {
    switch (combinator) {
        case TriggerCombinator::all: return "All of";
        case TriggerCombinator::any: return "Any of";
        case TriggerCombinator::noneOf: return "None of";
    }
    return {};
}

}  // namespace

std::vector<ZelPickerOption<TriggerCombinator>> combinatorEntries(const MenuBarItemTrigger& trigger) {
    std::vector<TriggerCombinator> offered = {TriggerCombinator::all, TriggerCombinator::noneOf};
    if (!trigger.additionalConditions.empty()) offered.insert(offered.begin() + 1, TriggerCombinator::any);
    // The stored combinator must have an entry for the picker to show it as the current choice.
    // With no additional conditions and `any` stored, the entries are "All of", "None of", "Any
    // of".
    if (std::find(offered.begin(), offered.end(), trigger.combinator) == offered.end()) {
        offered.push_back(trigger.combinator);
    }
    std::vector<ZelPickerOption<TriggerCombinator>> entries;
    for (const TriggerCombinator combinator : offered) {
        entries.push_back({std::string(combinatorTitle(combinator)), {}, combinator});
    }
    return entries;
}

bool showsCombinator(const MenuBarItemTrigger& trigger, bool compoundEnabled) {
    return compoundEnabled || trigger.combinator != TriggerCombinator::all;
}

bool showsAdditionalConditions(const MenuBarItemTrigger& trigger, bool compoundEnabled) {
    return compoundEnabled || !trigger.additionalConditions.empty();
}

ViewBinding<TriggerCondition> additionalConditionBinding(const ViewBinding<MenuBarItemTrigger>& trigger,
                                                         std::size_t position) {
    return {[get = trigger.get, position] {
                const MenuBarItemTrigger current = get();
                return position < current.additionalConditions.size() ? current.additionalConditions[position]
                                                                        : TriggerCondition{conditions::OnACPower{}};
            },
            [trigger, position](TriggerCondition condition) {
                // Read afresh at the write, so that changes made to the trigger's other fields
                // since the binding was made are kept.
                MenuBarItemTrigger current = trigger.get();
                if (position >= current.additionalConditions.size()) return;
                current.additionalConditions[position] = std::move(condition);
                trigger.set(std::move(current));
            }};
}

void removeAdditionalCondition(const ViewBinding<MenuBarItemTrigger>& trigger, std::size_t position) {
    MenuBarItemTrigger current = trigger.get();
    if (position >= current.additionalConditions.size()) return;
    // With three conditions, erasing position 1 leaves the former third one at position 1, and a
    // binding made earlier for position 1 now reaches that one.
    current.additionalConditions.erase(current.additionalConditions.begin() + static_cast<std::ptrdiff_t>(position));
    trigger.set(std::move(current));
}

void appendAdditionalCondition(const ViewBinding<MenuBarItemTrigger>& trigger,
                               const std::vector<TriggerConditionKind>& enabledKinds) {
    MenuBarItemTrigger current = trigger.get();
    current.additionalConditions.push_back(
        TriggerCondition::initial(enabledKinds.empty() ? TriggerConditionKind::batteryBelow : enabledKinds.front()));
    trigger.set(std::move(current));
}

}  // namespace vell
