/*
 * Turns menu bar items, running applications and paired devices into the plain option lists the
 * triggers pane picks from. Items and applications are filtered, named and then put in the same
 * stable name order; devices are merged by name in a map, whose key order is already the order
 * wanted.
 */
#include "Vell/UI/Triggers/TriggerOptions.h"

#include "Vell/ItemManager/Common/DisplayNameOrder.h"

#include <algorithm>
#include <map>

namespace vell {

namespace {

template <class Option>
void sortOptionsByName(std::vector<Option>& options) {
    std::ranges::stable_sort(options, [](const Option& left, const Option& right) {
        return precedesCaseInsensitively(left.name, right.name);
    });
}

}  // namespace

std::vector<TriggerItemOption> triggerItemOptions(const std::vector<MenuBarItem>& items, Workspace& workspace) {
    std::vector<MenuBarItem> kept;
    for (const MenuBarItem& item : items) {
        if (item.tag.isMovable() && item.tag.canBeHidden()) kept.push_back(item);
    }
    // Made from the kept items alone, so an item left out cannot force a longer name on one that
    // stays. names[index] belongs to kept[index], so sorting has to wait until both are joined in
    // an option.
    std::vector<std::string> names = MenuBarItem::distinctDisplayNames(kept, workspace);
    std::vector<TriggerItemOption> options;
    for (std::size_t index = 0; index < kept.size(); ++index) {
        const MenuBarItemTag& tag = kept[index].tag;
        options.push_back({tag.tagIdentifier(), std::move(names[index]), tag.baseTagIdentifier()});
    }
    sortOptionsByName(options);
    return options;
}

std::vector<TriggerAppOption> triggerAppOptions(const std::vector<RunningApplication>& applications) {
    std::vector<TriggerAppOption> options;
    for (const RunningApplication& application : applications) {
        if (application.activationPolicy != ActivationPolicy::regular || !application.bundleIdentifier) continue;
        const std::string& bundleID = *application.bundleIdentifier;
        // A further process of the same bundle is skipped, so the first one's name stands.
        if (std::ranges::find(options, bundleID, &TriggerAppOption::bundleID) != options.end()) continue;
        options.push_back({bundleID, application.localizedName.empty() ? bundleID : application.localizedName});
    }
    sortOptionsByName(options);
    return options;
}

std::vector<TriggerBluetoothOption> triggerBluetoothOptions(const std::vector<SystemStateMonitor::PairedDevice>& devices) {
    std::map<std::string, bool> connectedByName;
    // A new name starts as false and |= keeps a true once set: false, true, false for one name
    // gives true.
    for (const SystemStateMonitor::PairedDevice& device : devices) connectedByName[device.name] |= device.isConnected;
    std::vector<TriggerBluetoothOption> options;
    for (const auto& [name, isConnected] : connectedByName) options.push_back({name, isConnected});
    return options;
}

}  // namespace vell
