#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Items/SourcePIDSeed.h"

#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace vell {

// The cache pipeline's memory between passes: the windows the last pass that found its dividers stood for, its
// clone and generic Control Center windows, the source-process baselines per window, and the stored
// source-process seeds once read. The window memories outlive passes that end early; only the layout reset
// clears them. A main-thread object that the passes, one at a time behind the cache gate, read and write between
// their suspensions.
class CachePassMemory {
public:
    // The stored seeds, by window ascending: read from `defaults` on the first call and remembered, so the key is
    // read at most once for the life of this object (an absent or unreadable value remembered as empty).
    const std::vector<SourcePIDSeed>& persistableSourcePIDSeeds(const UserDefaults& defaults);
    // Remembers `seeds` when they differ from the remembered ones; whether they did, so the caller writes the
    // key only then.
    bool updatePersistedSourcePIDSeeds(std::span<const SourcePIDSeed> seeds);
    // Forgets the four window memories; the remembered seeds stay.
    void resetCachedWindowState();

    std::vector<WindowID> cachedItemWindowIDs;
    std::map<WindowID, SourcePIDSeed> cachedSourcePIDBaselines;
    std::set<WindowID> cachedCloneWindowIDs;
    std::set<WindowID> cachedControlCenterGenericWindowIDs;
    std::optional<std::vector<SourcePIDSeed>> persistedSourcePIDSeeds;
};

}  // namespace vell
