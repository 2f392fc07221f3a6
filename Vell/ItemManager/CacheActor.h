#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Items/SourcePIDSeed.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vell {

// The cache pipeline's own memory between passes, kept off the main thread's observed state: the window
// identifiers of the last reading, the source-process baselines per window, the clone and generic Control Center
// windows, and the stored source-process seeds once read. Not an actor despite the name; the pipeline alone
// touches it.
class CacheActor {
public:
    std::vector<WindowID> cachedItemWindowIDs;
    std::map<WindowID, SourcePIDSeed> cachedSourcePIDBaselines;
    std::set<WindowID> cachedCloneWindowIDs;
    std::set<WindowID> cachedControlCenterGenericWindowIDs;
    std::optional<std::vector<SourcePIDSeed>> persistedSourcePIDSeeds;
};

}  // namespace vell
