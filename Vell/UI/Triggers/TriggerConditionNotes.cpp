/*
 * Builds the captions under a trigger's conditions from the row's state. The rules are tested one
 * after another and append in a fixed order, so several notes can stand together; the first and
 * third exclude each other, as they need opposite values of conditionActive. The third takes its
 * text from the section message, which resolves the trigger's targets to option names and words
 * its sentence by how many it found.
 */
#include "Vell/UI/Triggers/TriggerConditionNotes.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/UI/Kit/LocaleListText.h"
#include "Vell/UI/Triggers/TriggerTargetChoices.h"

namespace vell {

namespace {

constexpr const char* kWarningSymbol = "exclamationmark.triangle.fill";

}  // namespace

std::string sectionControlMessage(const MenuBarItemTrigger& trigger, const std::vector<TriggerItemOption>& itemOptions) {
    std::vector<std::string> names;
    for (const TriggerTargetItem& item : trigger.allTargetItems()) {
        // A target with no identifier or no matching option adds no name, so the wording follows
        // the resolved targets: three targets of which one resolves give the sentence for a single
        // item.
        if (item.identifier.empty()) continue;
        if (const auto option = matchingItemOption(itemOptions, item.identifier, item.baseIdentifier)) {
            names.push_back(option->name);
        }
    }
    if (names.empty()) {
        return localized("While this trigger is on, it controls its target's section and your saved layout no longer "
                         "applies to it.");
    }
    if (names.size() == 1) {
        return formatLocalized(localized("This trigger controls %@'s section. Your saved layout no longer applies to it."),
                               names.front());
    }
    return formatLocalized(
        localized("This trigger controls the section of %@. Your saved layout no longer applies to them."),
        joinedAsLocaleList(names));
}

std::vector<TriggerConditionNote> triggerConditionNotes(const TriggerRowState& state,
                                                        const std::vector<TriggerItemOption>& itemOptions) {
    const MenuBarItemTrigger& trigger = state.trigger;
    std::vector<TriggerConditionNote> notes;
    if (trigger.isEnabled && !state.conditionActive) {
        notes.push_back({kWarningSymbol,
                         localized("This condition is turned off in Trigger Sources, so the trigger won't run.")});
    }
    // Follows hasConflict alone; whether this trigger is enabled is not tested here, unlike in the
    // rules before and after it.
    if (state.hasConflict) {
        notes.push_back({kWarningSymbol, localized("Another enabled trigger also targets this item. Priority runs top "
                                                   "to bottom; the first active trigger wins.")});
    }
    if (trigger.isEnabled && state.conditionActive) notes.push_back({"bolt.fill", sectionControlMessage(trigger, itemOptions)});
    const MenuBarItemTriggerRuntimeStatus& status = state.liveStatus;
    // The status alone is not enough: without a name the sentence would have nothing to put in
    // place of %@.
    if (status.status == MenuBarItemTriggerRuntimeStatus::Case::overridden && !status.overridingNames.empty()) {
        notes.push_back({"arrow.up.circle.fill",
                         formatLocalized(localized("Overridden by %@. Move this trigger above them to give it priority."),
                                         joinedWithCommas(status.overridingNames))});
    }
    return notes;
}

}  // namespace vell
