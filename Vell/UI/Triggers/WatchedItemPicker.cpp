/*
 * Turns the item options into picker entries and builds the picker from them, adding an entry in
 * front when the watched identifier is empty or matches no option.
 */
#include "Vell/UI/Triggers/WatchedItemPicker.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Triggers/TriggerTargetChoices.h"

#include <algorithm>

namespace vell {

std::vector<ZelPickerOption<std::string>> watchedItemEntries(const std::string& watchedID,
                                                             const std::vector<TriggerItemOption>& itemOptions) {
    std::vector<ZelPickerOption<std::string>> entries;
    // Tested first, so an empty identifier is never titled as not present. With options a and b,
    // watching "a" gives two entries, watching "x" three, led by x.
    if (watchedID.empty()) {
        entries.push_back({localized("Choose an item\u2026"), {}, std::string()});
    } else if (std::ranges::find(itemOptions, watchedID, &TriggerItemOption::id) == itemOptions.end()) {
        entries.push_back({notPresentItemTitle(watchedID), {}, watchedID});
    }
    for (const TriggerItemOption& option : itemOptions) entries.push_back({option.name, {}, option.id});
    return entries;
}

ZelPicker* makeWatchedItemPicker(ViewBinding<std::string> selection, const std::string& watchedID,
                                 const std::vector<TriggerItemOption>& itemOptions) {
    // `watchedID` should be what `selection` reads now, or the current choice may lack an entry.
    auto* picker = ZelPicker::make<std::string>(localizedText("Watched item"), std::move(selection),
                                                watchedItemEntries(watchedID, itemOptions));
    picker->setObjectName("watchedItemPicker");
    return picker;
}

}  // namespace vell
