#include "Vell/ItemManager/Cache/CachePassMemory.h"

#include <algorithm>

namespace vell {

const std::vector<SourcePIDSeed>& CachePassMemory::persistableSourcePIDSeeds(const UserDefaults& defaults) {
    if (!persistedSourcePIDSeeds) {
        std::vector<SourcePIDSeed> seeds;
        for (auto& entry : SourcePIDSeed::loadPersistedSeeds(defaults)) seeds.push_back(std::move(entry.second));
        std::ranges::sort(seeds, {}, &SourcePIDSeed::windowID);
        persistedSourcePIDSeeds = std::move(seeds);
    }
    return *persistedSourcePIDSeeds;
}

bool CachePassMemory::updatePersistedSourcePIDSeeds(std::span<const SourcePIDSeed> seeds) {
    if (persistedSourcePIDSeeds && std::ranges::equal(*persistedSourcePIDSeeds, seeds)) return false;
    persistedSourcePIDSeeds.emplace(seeds.begin(), seeds.end());
    return true;
}

void CachePassMemory::resetCachedWindowState() {
    cachedItemWindowIDs.clear();
    cachedSourcePIDBaselines.clear();
    cachedCloneWindowIDs.clear();
    cachedControlCenterGenericWindowIDs.clear();
}

}  // namespace vell
