#pragma once

#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

class ControlItem;
class MenuBarItemReader;
class SectionControlItems;
class SpacerWindows;

// The control items as the item manager finds them: their windows, the dividers among the items of a reading,
// and the windows of the application's own that a reading should not hold. Owned by the item manager, which
// hands it the sections' control items and the spacers once it is started. Main thread only.
class ControlItemDiscovery {
public:
    // What the discovery takes from its owner, all of which outlive it.
    struct Dependencies {
        MenuBarItemReader& reader;
        DiagLog log;
        // The sections' control items; none before the start.
        std::function<SectionControlItems*()> sections;
        // The spacers' windows; none before the start or without spacers.
        std::function<const SpacerWindows*()> spacers;
        // Whether the always-hidden section is switched on.
        std::function<bool()> isAlwaysHiddenSectionEnabled;
    };

    explicit ControlItemDiscovery(Dependencies dependencies);
    ControlItemDiscovery(const ControlItemDiscovery&) = delete;
    ControlItemDiscovery& operator=(const ControlItemDiscovery&) = delete;

    // The control item of the section; none before the start or without the section.
    ControlItem* sectionControlItem(MenuBarSectionName name) const;
    // The window number of the section's control item as its window reports it; none without one.
    std::optional<WindowID> controlItemWindowNumber(MenuBarSectionName name) const;
    // The same, but none for a number outside 1 to 2^32 - 1.
    std::optional<WindowID> controlItemWindowID(MenuBarSectionName name) const;
    // The live windows of the control items, with their titles; empty before the start.
    std::map<WindowID, std::string> controlItemWindowTitles() const;

    // The dividers among `items`, taken out of it, found by the given windows or else by the control items' own.
    // The always-hidden divider of a switched-off section is taken out too but stands for no section: the pair
    // has none.
    std::optional<ControlItemPair> controlItemPair(std::vector<MenuBarItem>& items) const;
    std::optional<ControlItemPair> controlItemPair(std::vector<MenuBarItem>& items, std::optional<WindowID> hiddenWindowID,
                                                   std::optional<WindowID> alwaysHiddenWindowID) const;

    // Takes out the other windows titled like a live control-item window that is itself in the reading; the
    // windows taken out.
    std::set<WindowID> dropDuplicateControlItemWindows(std::vector<MenuBarItem>& items) const;
    // Takes out the windows of the application's own namespace that no live control item or spacer owns, but
    // only from a reading that holds one of those, and never a spacer's; the windows taken out.
    std::set<WindowID> dropOrphanedOwnNamespaceWindows(std::vector<MenuBarItem>& items) const;
    // Both drops, in order, on a fresh reading; the windows they took out.
    std::set<WindowID> pruneOwnWindows(std::vector<MenuBarItem>& items) const;
    // Whether the item is one of the application's spacers, by its title or by its window.
    bool isOwnSpacer(const MenuBarItem& item) const;

private:
    MenuBarItemReader& reader_;
    const DiagLog log_;
    const std::function<SectionControlItems*()> sections_;
    const std::function<const SpacerWindows*()> spacers_;
    const std::function<bool()> isAlwaysHiddenSectionEnabled_;
};

}  // namespace vell
