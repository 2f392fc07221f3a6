#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace vell::ScreenGeometry {

// The cache of menu-bar heights and application-menu frames of the bound platform, behind its own lock, held
// only for reading or replacing entries. Each binding starts with an empty one.
struct DisplayCache {
    std::mutex lock;
    std::map<DisplayID, Rect> menuFrames;
    // The frontmost application's process when `menuFrames` was last emptied; none when there was none.
    std::optional<ProcessID> menuFramePID;
    std::map<DisplayID, double> menuBarHeights;  // only positive heights

    static DisplayCache& shared();
};

// The displays whose menu-bar height is being retried under the current binding, behind a lock of their own;
// never held together with the cache's.
struct PendingHeightRetries {
    std::mutex lock;
    std::set<DisplayID> displays;

    static PendingHeightRetries& shared();
};

}  // namespace vell::ScreenGeometry
