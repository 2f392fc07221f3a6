/*
 * Builds the picker entries for the items a trigger moves and writes choices and delay settings
 * back through the row's binding. The write functions take a copy of the trigger from the binding,
 * change it and set the whole trigger again, so nothing changes until the set. Positions outside
 * the additional items and choices that change nothing end before any write. Stored items are
 * matched to the current options by identifier first and by base identifier second, and both
 * pickers share that matching.
 */
#include "Vell/UI/Triggers/TriggerTargetChoices.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

void appendOptionEntries(std::vector<ZelPickerOption<std::string>>& entries,
                         const std::vector<TriggerItemOption>& options) {
    for (const TriggerItemOption& option : options) entries.push_back({option.name, {}, option.id});
}

// Returns a copy, so the result does not depend on the options list staying alive.
std::optional<TriggerItemOption> optionWithID(const std::vector<TriggerItemOption>& options,
                                              const std::string& identifier) {
    const auto found = std::ranges::find(options, identifier, &TriggerItemOption::id);
    return found != options.end() ? std::optional(*found) : std::nullopt;
}

// The stored item's own entry: not present, found through its base identifier, or none when it is an option.
std::optional<std::string> storedItemTitle(const std::string& identifier, const std::optional<std::string>& base,
                                           const std::string& notPresentName,
                                           const std::vector<TriggerItemOption>& options) {
    // With "x" stored and no such option, a single option that shares its base lends its name to
    // the entry. With no match the title says not present, and with "x" itself among the options
    // there is no extra entry, which would list it twice.
    const std::optional<TriggerItemOption> match = matchingItemOption(options, identifier, base);
    if (!match) return notPresentItemTitle(notPresentName);
    if (match->id != identifier) return match->name;
    return std::nullopt;
}

}  // namespace

std::string notPresentItemTitle(const std::string& name) {
    return formatLocalized(localized("%@ (not present)"), name);
}

// An exact identifier wins even when several options share its base. The base is tried only after
// that, and only if one was stored.
std::optional<TriggerItemOption> matchingItemOption(const std::vector<TriggerItemOption>& options,
                                                    const std::string& identifier,
                                                    const std::optional<std::string>& baseIdentifier) {
    if (std::optional<TriggerItemOption> exact = optionWithID(options, identifier)) return exact;
    if (!baseIdentifier) return std::nullopt;
    std::optional<TriggerItemOption> match;
    for (const TriggerItemOption& option : options) {
        if (option.baseIdentifier != *baseIdentifier) continue;
        // A second option with the same base makes the match ambiguous, and none is better than an
        // arbitrary one: bases "m", "n", "m" give nothing for "m" but the second option for "n".
        if (match) return std::nullopt;
        match = option;
    }
    return match;
}

std::vector<ZelPickerOption<std::string>> mainItemEntries(const MenuBarItemTrigger& trigger,
                                                          const std::vector<TriggerItemOption>& options) {
    std::vector<ZelPickerOption<std::string>> entries;
    if (!trigger.itemIdentifier.empty()) {
        const std::string& name = trigger.itemDisplayName.empty() ? trigger.itemIdentifier : trigger.itemDisplayName;
        if (auto title = storedItemTitle(trigger.itemIdentifier, trigger.itemBaseIdentifier, name, options)) {
            // The entry carries the stored identifier even when its title comes from another
            // option, so the picker can still show the trigger's present value as chosen.
            entries.push_back({std::move(*title), {}, trigger.itemIdentifier});
        }
    }
    appendOptionEntries(entries, options);
    return entries;
}

// The identifier goes first, then the name, then the base, each in its own write. The manager
// behind the binding therefore sees states in between, such as a new identifier beside the old
// name.
void chooseMainItem(const ViewBinding<MenuBarItemTrigger>& trigger, const std::string& identifier,
                    const std::vector<TriggerItemOption>& options) {
    MenuBarItemTrigger changed = trigger.get();
    if (identifier == changed.itemIdentifier) return;
    changed.itemIdentifier = identifier;
    trigger.set(changed);
    const std::optional<TriggerItemOption> option = optionWithID(options, identifier);
    if (option) {
        // The trigger is read again before each further write, so that anything the previous write
        // changed on the way is kept and not overwritten by an older copy.
        changed = trigger.get();
        changed.itemDisplayName = option->name;
        trigger.set(changed);
    }
    changed = trigger.get();
    // An identifier without an option clears the base; the old one belongs to the previous item
    // and could match the wrong option later.
    changed.itemBaseIdentifier = option ? std::optional(option->baseIdentifier) : std::nullopt;
    trigger.set(changed);
}

// Answering an empty item lets a line that outlives its position, for instance after a removal,
// still read something valid.
TriggerTargetItem additionalItemAt(const MenuBarItemTrigger& trigger, std::size_t position) {
    return position < trigger.additionalItems.size() ? trigger.additionalItems[position] : TriggerTargetItem{};
}

std::vector<ZelPickerOption<std::string>> additionalItemEntries(const TriggerTargetItem& item,
                                                                const std::vector<TriggerItemOption>& options) {
    std::vector<ZelPickerOption<std::string>> entries;
    // An item not chosen yet gets an entry with an empty value, equal to its own identifier, so
    // the prompt shows as the current choice.
    if (item.identifier.empty()) {
        entries.push_back({localized("Choose an item\u2026"), {}, std::string()});
    } else if (auto title = storedItemTitle(item.identifier, item.baseIdentifier, item.displayName, options)) {
        entries.push_back({std::move(*title), {}, item.identifier});
    }
    appendOptionEntries(entries, options);
    return entries;
}

void chooseAdditionalItem(const ViewBinding<MenuBarItemTrigger>& trigger, std::size_t position,
                          const std::string& identifier, const std::vector<TriggerItemOption>& options) {
    MenuBarItemTrigger changed = trigger.get();
    // The position is checked first because the second test indexes the list.
    if (position >= changed.additionalItems.size() || changed.additionalItems[position].identifier == identifier) {
        return;
    }
    const std::optional<TriggerItemOption> option = optionWithID(options, identifier);
    // All three fields are replaced together, so an identifier without an option leaves an empty
    // name and no base, unlike the main item, which keeps its name.
    changed.additionalItems[position] = {identifier, option ? option->name : std::string(),
                                         option ? std::optional(option->baseIdentifier) : std::nullopt};
    trigger.set(std::move(changed));
}

void removeAdditionalItem(const ViewBinding<MenuBarItemTrigger>& trigger, std::size_t position) {
    MenuBarItemTrigger changed = trigger.get();
    if (position >= changed.additionalItems.size()) return;
    // Later items move down by one: removing position 1 of three puts the third at position 1, so
    // positions held from before the removal no longer fit.
    changed.additionalItems.erase(changed.additionalItems.begin() + static_cast<std::ptrdiff_t>(position));
    trigger.set(std::move(changed));
}

void appendAdditionalItem(const ViewBinding<MenuBarItemTrigger>& trigger) {
    MenuBarItemTrigger changed = trigger.get();
    // The new item is empty, which its picker shows as the prompt until something is chosen.
    changed.additionalItems.push_back({});
    trigger.set(std::move(changed));
}

// A trigger that already uses an option keeps the block visible with the feature off, so its
// settings can still be seen and changed.
bool showsOptionsBlock(const MenuBarItemTrigger& trigger, bool advancedEnabled) {
    return advancedEnabled || !trigger.additionalItems.empty() || trigger.notifyOnReveal ||
           trigger.settleSecondsOverride.has_value();
}

void setCustomDelay(const ViewBinding<MenuBarItemTrigger>& trigger, bool on) {
    MenuBarItemTrigger changed = trigger.get();
    // Switching on keeps a delay that is already there: 45 stays 45, while none becomes 2.
    changed.settleSecondsOverride = on ? std::optional(changed.settleSecondsOverride.value_or(kInitialCustomDelay))
                                       : std::nullopt;
    trigger.set(std::move(changed));
}

void stepCustomDelay(const ViewBinding<MenuBarItemTrigger>& trigger, int direction) {
    MenuBarItemTrigger changed = trigger.get();
    if (!changed.settleSecondsOverride) return;
    // A stored value that is not finite counts as 0, because NaN would pass through the clamp
    // unchanged; one step up from it gives 1.
    const double current = std::isfinite(*changed.settleSecondsOverride) ? *changed.settleSecondsOverride : 0;
    // The clamp follows the step: 119.5 up gives 120, 0 down remains 0, and a stored 500 comes
    // back to 120 with a step either way.
    changed.settleSecondsOverride = std::clamp(current + direction, kMinimumCustomDelay, kMaximumCustomDelay);
    trigger.set(std::move(changed));
}

std::string customDelayLabel(double seconds) {
    // A stored value the stepper could never give (not finite, or far out of range) shows the nearest end.
    const double shown = std::isfinite(seconds) ? std::clamp(seconds, kMinimumCustomDelay, kMaximumCustomDelay) : 0;
    // Fractions are cut, not rounded, so 2.9 shows as "2 s"; the integer type keeps std::to_string
    // from printing decimals.
    return std::to_string(static_cast<long long>(std::trunc(shown))) + " s";
}

}  // namespace vell
