/*
 * Answers whether a trigger's conditions hold, lists its targets, describes it in words and hashes
 * it. The main condition and the main target are stored apart from the additional ones, so the
 * methods first join them, main one first. Evaluation and summary share the same joined condition
 * list, which keeps the described order equal to the tested one.
 */
#include "Vell/Automation/MenuBarItemTrigger.h"

#include "Shared/WindowServer/HashCombine.h"

#include <algorithm>

namespace vell {

std::vector<TriggerCondition> MenuBarItemTrigger::allConditions() const {
    std::vector<TriggerCondition> conditions{condition};
    conditions.insert(conditions.end(), additionalConditions.begin(), additionalConditions.end());
    return conditions;
}

// With one condition true and one false, "all" gives false, "any" true and "noneOf" false;
// inverting then turns these into true, false and true. The list has at least one entry, so "all"
// and "noneOf" cannot hold merely for want of conditions.
bool MenuBarItemTrigger::isActive(const SystemState& state, WallInstant date, const UserCalendar& calendar) const {
    const auto conditions = allConditions();
    const auto satisfied = [&](const TriggerCondition& each) { return each.isSatisfied(state, date, calendar); };
    bool answer = false;
    switch (combinator) {
        case TriggerCombinator::all: answer = std::all_of(conditions.begin(), conditions.end(), satisfied); break;
        case TriggerCombinator::any: answer = std::any_of(conditions.begin(), conditions.end(), satisfied); break;
        case TriggerCombinator::noneOf: answer = std::none_of(conditions.begin(), conditions.end(), satisfied); break;
    }
    return invert ? !answer : answer;
}

// Unlike allTargetItems, this drops a main target without an identifier, so positions in the two
// lists need not match. With an empty main identifier and one additional item "a", this gives one
// entry and the other gives two.
std::vector<std::string> MenuBarItemTrigger::targetIdentifiers() const {
    std::vector<std::string> identifiers;
    if (!itemIdentifier.empty()) identifiers.push_back(itemIdentifier);
    for (const TriggerTargetItem& item : additionalItems) {
        if (!item.identifier.empty()) identifiers.push_back(item.identifier);
    }
    return identifiers;
}

std::vector<TriggerTargetItem> MenuBarItemTrigger::allTargetItems() const {
    std::vector<TriggerTargetItem> items{{itemIdentifier, itemDisplayName, itemBaseIdentifier}};
    std::copy_if(additionalItems.begin(), additionalItems.end(), std::back_inserter(items),
                 [](const TriggerTargetItem& item) { return !item.identifier.empty(); });
    return items;
}

std::string MenuBarItemTrigger::conditionSummary(const ConditionTextSources& sources) const {
    const auto conditions = allConditions();
    const bool isNoneOf = combinator == TriggerCombinator::noneOf;
    // With a single condition "all" and "any" read alike, so no joining word or list heading is
    // needed.
    if (conditions.size() == 1) return (isNoneOf ? "Not: " : "") + conditions.front().displayText(sources);
    // "None of" also joins with "or": two conditions A and B read "None of: A or B".
    const std::string separator = combinator == TriggerCombinator::all ? " and " : " or ";
    std::string summary = isNoneOf ? "None of: " : "";
    for (std::size_t index = 0; index < conditions.size(); ++index) {
        if (index > 0) summary += separator;
        summary += conditions[index].displayText(sources);
    }
    return summary;
}

std::string MenuBarItemTrigger::displaySummary(const ConditionTextSources& sources) const {
    const std::string conditions = conditionSummary(sources);
    return itemDisplayName.empty() ? conditions : itemDisplayName + ": " + conditions;
}

}  // namespace vell

namespace {

template <class T>
void hashTriggerListField(std::size_t& seed, const std::vector<T>& values) {
    // The count goes in first, so an empty list contributes to the hash as well.
    vell::hashCombine(seed, values.size());
    for (const T& value : values) vell::hashCombine(seed, value);
}

}  // namespace

std::size_t std::hash<vell::TriggerTargetItem>::operator()(const vell::TriggerTargetItem& item) const noexcept {
    std::size_t seed = 0;
    vell::hashCombine(seed, item.identifier);
    vell::hashCombine(seed, item.displayName);
    vell::hashCombine(seed, item.baseIdentifier);
    return seed;
}

// Equality compares every field, so the hash may use any of them, and equal triggers give equal
// hashes. A new field belongs here too; leaving it out would only make triggers that differ in it
// alone collide.
std::size_t std::hash<vell::MenuBarItemTrigger>::operator()(const vell::MenuBarItemTrigger& trigger) const noexcept {
    std::size_t seed = 0;
    vell::hashCombine(seed, trigger.id);
    vell::hashCombine(seed, trigger.name);
    vell::hashCombine(seed, trigger.isEnabled);
    vell::hashCombine(seed, trigger.itemIdentifier);
    vell::hashCombine(seed, trigger.itemDisplayName);
    vell::hashCombine(seed, trigger.itemBaseIdentifier);
    hashTriggerListField(seed, trigger.additionalItems);
    // The enums are hashed by their numeric value, so the result follows the order of the
    // enumerators.
    vell::hashCombine(seed, static_cast<int>(trigger.revealSection));
    vell::hashCombine(seed, static_cast<int>(trigger.hideSection));
    vell::hashCombine(seed, trigger.condition);
    hashTriggerListField(seed, trigger.additionalConditions);
    vell::hashCombine(seed, static_cast<int>(trigger.combinator));
    vell::hashCombine(seed, trigger.invert);
    vell::hashCombine(seed, trigger.notifyOnReveal);
    vell::hashCombine(seed, trigger.settleSecondsOverride);
    return seed;
}
