#pragma once

#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Triggers/ConditionEditorSources.h"

#include <string>

class QBoxLayout;

namespace vell {

// How a condition's fields are told apart in the pane's focus: the text, Bluetooth and location label fields
// put "text-", "bt-" and "loclabel-" before `fields`; the script editor forms its own from `script`.
struct ConditionFocusIDs {
    std::string fields;
    std::string script;
};

// Adds to `layout` the controls of the value the condition's own kind needs, in the layout's spacing: the battery
// level, the application, a text field, the Bluetooth device, the time window and its weekdays, the location, the
// energy mode, the thermal threshold, or the script, image and attention editors; nothing for a kind without a
// value. Each reads the condition as it is now and writes through `condition` at once, text fields once their
// editing ends. The time window's ends and the current coordinate are taken now: the controls are built anew
// with each change of the condition. `explainsMissingLocation` adds the note on how to get a location while none
// is known. Main thread only.
void addConditionValueControls(QBoxLayout& layout, const ViewBinding<TriggerCondition>& condition,
                               const ConditionEditorSources& sources, const ConditionFocusIDs& focusIDs,
                               bool explainsMissingLocation);

}  // namespace vell
