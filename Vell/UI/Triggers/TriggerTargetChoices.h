#pragma once

#include "Vell/Automation/MenuBarItemTrigger.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Triggers/TriggerOptions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// What a trigger row offers for the items it moves, and how a choice is written through the row's trigger. A
// stored item that is not among the options is never dropped or rewritten: it keeps an entry of its own until the
// person chooses another.

// "<name> (not present)": the entry of a stored item that no option has.
std::string notPresentItemTitle(const std::string& name);

// The option with the identifier, else the only option of the base identifier; none for none or several.
std::optional<TriggerItemOption> matchingItemOption(const std::vector<TriggerItemOption>& options,
                                                    const std::string& identifier,
                                                    const std::optional<std::string>& baseIdentifier);

// "Menu bar item": the stored item first, as "<name> (not present)" (the identifier standing in for an empty
// name) or under the name of the option its base identifier found, then every option. An empty target has no
// entry of its own, so nothing shows as chosen.
std::vector<ZelPickerOption<std::string>> mainItemEntries(const MenuBarItemTrigger& trigger,
                                                          const std::vector<TriggerItemOption>& options);
// The stored identifier changes nothing. Another one is written, then the option's name, then its base
// identifier: three writes; an identifier no option has any more is written with no base identifier, the name
// kept.
void chooseMainItem(const ViewBinding<MenuBarItemTrigger>& trigger, const std::string& identifier,
                    const std::vector<TriggerItemOption>& options);

// The additional item at the position; an empty one outside the list.
TriggerTargetItem additionalItemAt(const MenuBarItemTrigger& trigger, std::size_t position);
// "Also move": the stored item first as "<display name> (not present)" or under its base identifier's option,
// "Choose an item…" for an empty one, then every option.
std::vector<ZelPickerOption<std::string>> additionalItemEntries(const TriggerTargetItem& item,
                                                                const std::vector<TriggerItemOption>& options);
// Replaces the item at the position, in one write, by the chosen option; nothing outside the list or for the
// identifier it holds.
void chooseAdditionalItem(const ViewBinding<MenuBarItemTrigger>& trigger, std::size_t position,
                          const std::string& identifier, const std::vector<TriggerItemOption>& options);
// Nothing outside the list.
void removeAdditionalItem(const ViewBinding<MenuBarItemTrigger>& trigger, std::size_t position);
void appendAdditionalItem(const ViewBinding<MenuBarItemTrigger>& trigger);

// The options block shows while the options feature is on or the trigger uses one of its options.
bool showsOptionsBlock(const MenuBarItemTrigger& trigger, bool advancedEnabled);

// The custom settle delay: on starts at 2 s unless one is set, off sets none; the stepper keeps to 0 to 120 s.
inline constexpr double kInitialCustomDelay = 2;
inline constexpr double kMinimumCustomDelay = 0;
inline constexpr double kMaximumCustomDelay = 120;
void setCustomDelay(const ViewBinding<MenuBarItemTrigger>& trigger, bool on);
// One step up (+1) or down (-1), held within the range.
void stepCustomDelay(const ViewBinding<MenuBarItemTrigger>& trigger, int direction);
// The whole seconds and " s": "2 s".
std::string customDelayLabel(double seconds);

}  // namespace vell
