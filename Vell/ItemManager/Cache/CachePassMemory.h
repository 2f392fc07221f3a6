#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"

#include <set>
#include <vector>

namespace vell {

// The cache pipeline's memory between passes: the windows the last pass that found its dividers stood for, its
// clone and generic Control Center windows. The window memories outlive passes that end early; only the layout
// reset clears them. A main-thread object that the passes, one at a time behind the cache gate, read and write
// between their suspensions.
class CachePassMemory {
public:
    // Forgets the three window memories.
    void resetCachedWindowState();

    std::vector<WindowID> cachedItemWindowIDs;
    std::set<WindowID> cachedCloneWindowIDs;
    std::set<WindowID> cachedControlCenterGenericWindowIDs;
};

}  // namespace vell
