#pragma once

#include "Shared/WindowServer/UUID.h"
#include "Vell/Automation/TriggerCombinator.h"
#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Automation/TriggerTargetItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// One stored automation rule: while its combined conditions hold, its targets are revealed into one section,
// else hidden into another. A plain value; the manager keeps what it is doing now. Identifiers are item tag
// identifiers, base identifiers the same without the instance index.
struct MenuBarItemTrigger {
    UUID id;
    std::string name;
    bool isEnabled = true;
    std::string itemIdentifier;
    std::string itemDisplayName;
    std::optional<std::string> itemBaseIdentifier;
    std::vector<TriggerTargetItem> additionalItems;
    MenuBarSectionName revealSection = MenuBarSectionName::visible;
    MenuBarSectionName hideSection = MenuBarSectionName::hidden;
    TriggerCondition condition;
    std::vector<TriggerCondition> additionalConditions;
    TriggerCombinator combinator = TriggerCombinator::all;
    bool invert = false;
    bool notifyOnReveal = false;
    std::optional<double> settleSecondsOverride;  // seconds

    bool operator==(const MenuBarItemTrigger&) const = default;

    // `condition`, then the additional ones: never empty.
    std::vector<TriggerCondition> allConditions() const;

    // The combined answer for the snapshot at `date`, testing only as far as the combinator needs, negated when
    // `invert` is set. Whether the trigger is enabled is the caller's question.
    bool isActive(const SystemState& state, WallInstant date, const UserCalendar& calendar) const;

    // Every target's identifier, the main one first; empty ones dropped, repeats kept.
    std::vector<std::string> targetIdentifiers() const;
    // The main target, always, then the additional ones with an identifier.
    std::vector<TriggerTargetItem> allTargetItems() const;

    // The conditions' lines joined as the combinator reads ("Not: ", "None of: ", " and ", " or "); `invert`
    // is not shown.
    std::string conditionSummary(const ConditionTextSources& sources) const;
    // "Item: conditions", or the conditions alone for an unnamed target.
    std::string displaySummary(const ConditionTextSources& sources) const;

    // The first field holding a number that is not finite ("settleSecondsOverride", "radiusMeters", …).
    std::optional<std::string> firstNonFiniteNumber() const;

    // The stored form: a compact JSON object whose keys stand in declaration order, with the optional two only
    // when present. Invalid UTF-8 in a text is written as U+FFFD. Throws SettingsEncodingError for a number that
    // is not finite.
    std::string encodedText() const;
    // Throws MessageDecodingError, placed relative to `json`: a required key missing or of another JSON type, an
    // identifier that is no UUID, a section or combinator that names none, a condition or target that does not
    // read. A null optional reads as absent; unknown keys are ignored.
    static MenuBarItemTrigger decode(const nlohmann::json& json);
};

}  // namespace vell

// Over every field, in declaration order.
template <>
struct std::hash<vell::MenuBarItemTrigger> {
    std::size_t operator()(const vell::MenuBarItemTrigger& trigger) const noexcept;
};
