#pragma once

#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/ProcessGeneration.h"
#include "Vell/Items/SourcePIDSeed.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace vell {

// What one reading of the live items gives: the items, the seeds that restored a source process, every window
// record by identifier (the first record of an identifier wins) and the Control Center run at the time.
struct MenuBarItem::EnumerationSnapshot {
    std::vector<MenuBarItem> items;
    std::unordered_map<WindowID, SourcePIDSeed> appliedSourcePIDSeeds;
    std::unordered_map<WindowID, WindowInfo> windowsByID;
    std::optional<ProcessGeneration> controlCenterGeneration;
};

}  // namespace vell
