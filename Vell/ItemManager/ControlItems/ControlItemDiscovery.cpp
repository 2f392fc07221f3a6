/*
 * Finds the application's own windows in a reading of menu-bar items and separates them from the
 * items to be managed. The sections' control items supply the live window numbers, and the checks
 * that drop stray windows compare the reading with those numbers. The list is edited in place, and
 * each drop reports the windows it took out. The section and spacer sources are asked afresh on
 * each call, so before they have anything to give, the lookups come back empty and nothing is
 * dropped.
 */
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Common/ListText.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ControlItems/ControlItemIdentifier.h"
#include "Vell/ItemManager/ControlItems/SectionControlItems.h"
#include "Vell/ItemManager/ControlItems/SpacerWindows.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace vell {

namespace {

// Marks spacers by title, so they are recognised even when spacers_ gives nothing to ask about
// their windows.
constexpr std::string_view kOwnSpacerTitlePrefix = "Vell.Spacer.";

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

ControlItemDiscovery::ControlItemDiscovery(Dependencies dependencies)
    : reader_(dependencies.reader),
      log_(std::move(dependencies.log)),
      sections_(std::move(dependencies.sections)),
      spacers_(std::move(dependencies.spacers)),
      isAlwaysHiddenSectionEnabled_(std::move(dependencies.isAlwaysHiddenSectionEnabled)) {
    requireMainActor();
}

ControlItem* ControlItemDiscovery::sectionControlItem(MenuBarSectionName name) const {
    requireMainActor();
    const SectionControlItems* const sections = sections_();
    return sections ? sections->controlItem(name) : nullptr;
}

std::optional<WindowID> ControlItemDiscovery::controlItemWindowNumber(MenuBarSectionName name) const {
    requireMainActor();
    const ControlItem* controlItem = sectionControlItem(name);
    return controlItem ? controlItem->window.get() : std::nullopt;
}

std::optional<WindowID> ControlItemDiscovery::controlItemWindowID(MenuBarSectionName name) const {
    requireMainActor();
    const auto window = controlItemWindowNumber(name);
    if (!window || !isUsableWindowNumber(*window)) return std::nullopt;
    return window;
}

std::map<WindowID, std::string> ControlItemDiscovery::controlItemWindowTitles() const {
    requireMainActor();
    std::map<WindowID, std::string> titles;
    const std::pair<MenuBarSectionName, ControlItemIdentifier> dividers[] = {
        {MenuBarSectionName::visible, ControlItemIdentifier::visible},
        {MenuBarSectionName::hidden, ControlItemIdentifier::hidden},
        {MenuBarSectionName::alwaysHidden, ControlItemIdentifier::alwaysHidden},
    };
    for (const auto& [section, identifier] : dividers) {
        // A section without a usable window adds no entry, so its title is not used to look for
        // duplicates.
        if (const auto window = controlItemWindowID(section)) titles[*window] = std::string(rawValue(identifier));
    }
    return titles;
}

std::set<WindowID> ControlItemDiscovery::dropDuplicateControlItemWindows(std::vector<MenuBarItem>& items) const {
    requireMainActor();
    const auto present = windowSet(items);
    std::set<WindowID> duplicates;
    for (const auto& [window, title] : controlItemWindowTitles()) {
        // Without the live window in the reading its namesakes stay, as dropping them would leave
        // no window of that title. With live window 40, a reading of 40 and 57 under the same
        // title loses 57; a reading of 57 alone keeps it.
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

std::set<WindowID> ControlItemDiscovery::dropOrphanedOwnNamespaceWindows(std::vector<MenuBarItem>& items) const {
    requireMainActor();
    std::unordered_set<WindowID> known;
    for (const auto& entry : controlItemWindowTitles()) known.insert(entry.first);
    // Known windows are the live control items' plus those of the spacers that appear in the
    // reading.
    if (const SpacerWindows* spacers = spacers_()) {
        for (const MenuBarItem& item : items) {
            if (spacers->isSpacerWindow(item.windowID)) known.insert(item.windowID);
        }
    }
    const bool holdsAKnownWindow =
        std::any_of(items.begin(), items.end(), [&](const MenuBarItem& item) { return known.contains(item.windowID); });
    // With no known window present there is nothing to vouch for the comparison, and every own
    // window other than a titled spacer would count as an orphan; the reading is left whole.
    if (!holdsAKnownWindow) return {};
    std::set<WindowID> orphans;
    std::vector<std::string> descriptions;
    for (const MenuBarItem& item : items) {
        // An orphan passes all three tests: own namespace, not known, no spacer title. With 40
        // known, an own window 61 under some other title is dropped, while 62 titled
        // "Vell.Spacer.1" stays even if no spacer source lists its window.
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

std::set<WindowID> ControlItemDiscovery::pruneOwnWindows(std::vector<MenuBarItem>& items) const {
    requireMainActor();
    // Duplicates go first, and the second pass sees the shortened list, so a window is reported by
    // one pass at most and merge leaves nothing behind.
    std::set<WindowID> dropped = dropDuplicateControlItemWindows(items);
    dropped.merge(dropOrphanedOwnNamespaceWindows(items));
    return dropped;
}

bool ControlItemDiscovery::isOwnSpacer(const MenuBarItem& item) const {
    requireMainActor();
    const bool isTitledAsSpacer = item.tag.namespace_ == MenuBarItemTag::Namespace::ownApp() &&
                                  item.tag.title.starts_with(kOwnSpacerTitlePrefix);
    if (isTitledAsSpacer) return true;
    // Asked second, to catch by its window alone a spacer whose title does not tell.
    const SpacerWindows* spacers = spacers_();
    return spacers && spacers->isSpacerWindow(item.windowID);
}

std::optional<ControlItemPair> ControlItemDiscovery::controlItemPair(std::vector<MenuBarItem>& items) const {
    requireMainActor();
    return controlItemPair(items, controlItemWindowID(MenuBarSectionName::hidden),
                           controlItemWindowID(MenuBarSectionName::alwaysHidden));
}

// A switched-off divider's window lies wherever it was last ordered out, or where it was made when it never
// stood in the bar: sorting by it would put hidden items in a section that is not there.
std::optional<ControlItemPair> ControlItemDiscovery::controlItemPair(std::vector<MenuBarItem>& items,
                                                                     std::optional<WindowID> hiddenWindowID,
                                                                     std::optional<WindowID> alwaysHiddenWindowID) const {
    requireMainActor();
    auto pair = ControlItemPair::identify(reader_, items, hiddenWindowID, alwaysHiddenWindowID);
    // Cleared after identify has taken the divider out of items, so it neither bounds a section
    // nor turns up among the ordinary items.
    if (pair && pair->alwaysHidden && !isAlwaysHiddenSectionEnabled_()) pair->alwaysHidden.reset();
    return pair;
}

}  // namespace vell
