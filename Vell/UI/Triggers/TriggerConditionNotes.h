#pragma once

#include "Vell/UI/Triggers/TriggerOptions.h"
#include "Vell/UI/Triggers/TriggersPaneModel.h"

#include <string>
#include <vector>

namespace vell {

// One note under a trigger row's conditions: an orange symbol and a caption.
struct TriggerConditionNote {
    std::string symbol;
    std::string text;
    bool operator==(const TriggerConditionNote&) const = default;
};

// The notes in their order, each while its rule holds: a condition's source is off (for an enabled trigger),
// another enabled trigger targets the same item, the sections the trigger controls (for an enabled trigger whose
// sources are all on), and the higher-priority triggers that override it.
std::vector<TriggerConditionNote> triggerConditionNotes(const TriggerRowState& state,
                                                        const std::vector<TriggerItemOption>& itemOptions);

// Which items' section the trigger controls, by the names of the options its targets resolve to: none, one, or
// several joined as the locale lists them.
std::string sectionControlMessage(const MenuBarItemTrigger& trigger, const std::vector<TriggerItemOption>& itemOptions);

}  // namespace vell
