#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <optional>
#include <vector>

namespace vell {

// The items' pictures as the item manager asks for them anew: when the layout pane comes to show them, after a
// layout was applied and after a layout reset. The image cache answers. Main thread only.
class ItemImageUpdates {
public:
    // Updates the sections' pictures as the cache's own checks allow.
    virtual Task<void> updateImages(std::vector<MenuBarSectionName> sections) = 0;
    // Forgets every picture and every failure record.
    virtual void clearAll() = 0;
    // Drops the invalid pictures and the failure records.
    virtual void manualCleanup() = 0;
    // Captures the sections anew whatever the checks say.
    virtual Task<void> forceUpdateCache(std::vector<MenuBarSectionName> sections, std::optional<DisplayID> displayID) = 0;

protected:
    ~ItemImageUpdates() = default;
};

}  // namespace vell
