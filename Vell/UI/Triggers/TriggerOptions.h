#pragma once

#include "Platform/Workspace/RunningApplication.h"
#include "Vell/Automation/SystemStateMonitor.h"
#include "Vell/Items/MenuBarItem.h"

#include <string>
#include <vector>

namespace vell {

// The choices the triggers pane offers its rows and their editors. Plain values, equal when every field is.

// An item a trigger may target: its tag identifier, the name pickers show, and its namespace ":" title.
struct TriggerItemOption {
    std::string id;
    std::string name;
    std::string baseIdentifier;

    bool operator==(const TriggerItemOption&) const = default;
};

// A running application.
struct TriggerAppOption {
    std::string bundleID;
    std::string name;

    bool operator==(const TriggerAppOption&) const = default;
};

// A paired Bluetooth device's name, and whether a device of that name is connected now.
struct TriggerBluetoothOption {
    std::string name;
    bool isConnected = false;

    bool operator==(const TriggerBluetoothOption&) const = default;
};

// The items that can be moved and hidden, in the order given; a display name that two or more of them share is
// told apart by " — " and the tag identifier. Sorted by name as the person reads names, stably.
std::vector<TriggerItemOption> triggerItemOptions(const std::vector<MenuBarItem>& items, Workspace& workspace);
// The regular applications with a bundle identifier, the first of each, named by their localized name or else
// their bundle identifier; sorted as the items are.
std::vector<TriggerAppOption> triggerAppOptions(const std::vector<RunningApplication>& applications);
// One option per device name, connected when any device of that name is; sorted by code point.
std::vector<TriggerBluetoothOption> triggerBluetoothOptions(const std::vector<SystemStateMonitor::PairedDevice>& devices);

}  // namespace vell
