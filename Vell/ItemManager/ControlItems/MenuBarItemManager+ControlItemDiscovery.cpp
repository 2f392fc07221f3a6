/*
 * Finds the application's own control items in a reading of the menu bar and clears out other
 * windows that pass for them. The section control items supply the window numbers taken as
 * current. The pruning steps compare the reading with those numbers, and the pairing step hands
 * them on to identify the dividers. Both work on the caller's list in place, so afterwards it
 * holds neither the dropped windows nor the dividers that were found.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ListText.h"
#include "Vell/MenuBar/SectionControlItems.h"
#include "Vell/MenuBar/SpacerWindows.h"

#include <algorithm>
#include <limits>

namespace vell {

namespace {

constexpr std::string_view kOwnSpacerTitlePrefix = "Vell.Spacer.";

// Accepts 1 to 4294967295, so a 0 counts as having no window.
bool isUsableWindowNumber(WindowID window) {
    return window >= 1 && window <= std::numeric_limits<std::uint32_t>::max();
}

std::unordered_set<WindowID> windowSet(const std::vector<MenuBarItem>& items) {
    std::unordered_set<WindowID> windows;
    for (const MenuBarItem& item : items) windows.insert(item.windowID);
    return windows;
}

void removeWindows(std::vector<MenuBarItem>& items, const std::set<WindowID>& windows) {
    std::erase_if(items, [&](const MenuBarItem& item) { return windows.contains(item.windowID); });
}

}  // namespace

ControlItem* MenuBarItemManager::sectionControlItem(MenuBarSectionName name) const {
    // Null while no collaborators are set; callers have to treat that like a section without a
    // control item.
    const Collaborators* const started = collaborators.get().get();
    return started ? started->sections.controlItem(name) : nullptr;
}

std::optional<WindowID> MenuBarItemManager::controlItemWindowNumber(MenuBarSectionName name) const {
    const ControlItem* controlItem = sectionControlItem(name);
    return controlItem ? controlItem->window.get() : std::nullopt;
}

std::optional<WindowID> MenuBarItemManager::controlItemWindowID(MenuBarSectionName name) const {
    const auto window = controlItemWindowNumber(name);
    // An unusable number becomes none here, so the title map and the pair lookup never match items
    // against it.
    if (!window || !isUsableWindowNumber(*window)) return std::nullopt;
    return window;
}

std::map<WindowID, std::string> MenuBarItemManager::controlItemWindowTitles() const {
    std::map<WindowID, std::string> titles;
    const std::pair<MenuBarSectionName, ControlItemIdentifier> dividers[] = {
        {MenuBarSectionName::visible, ControlItemIdentifier::visible},
        {MenuBarSectionName::hidden, ControlItemIdentifier::hidden},
        {MenuBarSectionName::alwaysHidden, ControlItemIdentifier::alwaysHidden},
    };
    for (const auto& [section, identifier] : dividers) {
        // A section without a usable window is left out, so the map can hold fewer than three
        // entries, or none.
        if (const auto window = controlItemWindowID(section)) titles[*window] = std::string(rawValue(identifier));
    }
    return titles;
}

// Removes the items that carry a control item's title but stand in another window, and returns
// their windows. Duplicates are collected first and erased afterwards, since the loop is still
// reading the list.
std::set<WindowID> MenuBarItemManager::dropDuplicateControlItemWindows(std::vector<MenuBarItem>& items) const {
    const auto present = windowSet(items);
    std::set<WindowID> duplicates;
    for (const auto& [window, title] : controlItemWindowTitles()) {
        // While the current window is absent from the reading, an item with the same title may be
        // the only sign of that control item, so it is kept.
        if (!present.contains(window)) continue;
        for (const MenuBarItem& item : items) {
            if (item.title == title && item.windowID != window) duplicates.insert(item.windowID);
        }
    }
    if (duplicates.empty()) return duplicates;
    log_.warning("cacheItemsRegardless: dropping " + std::to_string(duplicates.size()) +
                 " duplicate control item window(s)");
    removeWindows(items, duplicates);
    return duplicates;
}

std::set<WindowID> MenuBarItemManager::dropOrphanedOwnNamespaceWindows(std::vector<MenuBarItem>& items) const {
    std::unordered_set<WindowID> known;
    // Known windows are those of the control items plus the items the spacers claim; whatever else
    // carries the application's own namespace is a candidate for removal.
    for (const auto& entry : controlItemWindowTitles()) known.insert(entry.first);
    const Collaborators* const started = collaborators.get().get();
    if (const SpacerWindows* spacers = started ? started->spacers : nullptr) {
        for (const MenuBarItem& item : items) {
            if (spacers->isSpacerWindow(item.windowID)) known.insert(item.windowID);
        }
    }
    const bool holdsAKnownWindow =
        std::any_of(items.begin(), items.end(), [&](const MenuBarItem& item) { return known.contains(item.windowID); });
    // Needs at least one known window in the reading as proof that the known numbers fit it.
    // Without this check, a reading taken while no number matches would lose nearly all of the
    // application's own items.
    if (!holdsAKnownWindow) return {};
    std::set<WindowID> orphans;
    std::vector<std::string> descriptions;
    for (const MenuBarItem& item : items) {
        // The title prefix spares a spacer even when its window is not among the known ones, for
        // instance when there is no spacer collaborator to ask.
        const bool isOrphan = item.tag.namespace_ == MenuBarItemTag::Namespace::ownApp() &&
                              !known.contains(item.windowID) && !item.tag.title.starts_with(kOwnSpacerTitlePrefix);
        if (!isOrphan) continue;
        orphans.insert(item.windowID);
        descriptions.push_back(item.tag.description());
    }
    if (orphans.empty()) return orphans;
    log_.warning("cacheItemsRegardless: dropping " + std::to_string(descriptions.size()) +
                 " orphaned window(s) under our own namespace: " + quotedList(descriptions));
    removeWindows(items, orphans);
    return orphans;
}

std::set<WindowID> MenuBarItemManager::pruneOwnWindows(std::vector<MenuBarItem>& items) const {
    std::set<WindowID> dropped = dropDuplicateControlItemWindows(items);
    // Runs on the list already rid of duplicates, so the two sets share no window and the merge
    // takes over every entry.
    dropped.merge(dropOrphanedOwnNamespaceWindows(items));
    return dropped;
}

std::optional<ControlItemPair> MenuBarItemManager::controlItemPair(std::vector<MenuBarItem>& items) const {
    return controlItemPair(items, controlItemWindowID(MenuBarSectionName::hidden),
                           controlItemWindowID(MenuBarSectionName::alwaysHidden));
}

// A switched-off divider's window lies wherever it was last ordered out, or where it was made when it never
// stood in the bar: sorting by it would put hidden items in a section that is not there.
std::optional<ControlItemPair> MenuBarItemManager::controlItemPair(std::vector<MenuBarItem>& items,
                                                                   std::optional<WindowID> hiddenWindowID,
                                                                   std::optional<WindowID> alwaysHiddenWindowID) const {
    auto pair = ControlItemPair::identify(reader_, items, hiddenWindowID, alwaysHiddenWindowID);
    // The identification has already taken this divider out of the list, so after the reset it is
    // in neither the pair nor the items and cannot be sorted into a section.
    if (pair && pair->alwaysHidden && !isAlwaysHiddenSectionEnabled()) pair->alwaysHidden.reset();
    return pair;
}

}  // namespace vell
