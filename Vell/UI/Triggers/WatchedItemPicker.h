#pragma once

#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Triggers/TriggerOptions.h"

#include <string>
#include <vector>

namespace vell {

// The entries of "Watched item", decided by the identifier the condition holds: "Choose an item…" (tagged with the
// empty string) for none, the identifier and " (not present)" when no option has exactly that identifier, so that
// it stays chosen; then every option by its name, tagged with its identifier.
std::vector<ZelPickerOption<std::string>> watchedItemEntries(const std::string& watchedID,
                                                             const std::vector<TriggerItemOption>& itemOptions);

// The image and attention conditions' "Watched item" picker over `selection`, its entries as above for `watchedID`.
// Main thread only.
ZelPicker* makeWatchedItemPicker(ViewBinding<std::string> selection, const std::string& watchedID,
                                 const std::vector<TriggerItemOption>& itemOptions);

}  // namespace vell
