/*
 * Keeps the stored seeds in memory for the cache passes; an update that comes before the first
 * read fills remembered_ itself, and the stored value is then not read at all.
 */
#include "Vell/ItemManager/Cache/StoredSourcePIDSeeds.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>

namespace vell {

StoredSourcePIDSeeds::StoredSourcePIDSeeds(const UserDefaults& defaults) : defaults_(defaults) {}

const std::vector<SourcePIDSeed>& StoredSourcePIDSeeds::seeds() {
    requireMainActor();
    if (!remembered_) {
        std::vector<SourcePIDSeed> seeds;
        for (auto& entry : SourcePIDSeed::loadPersistedSeeds(defaults_)) seeds.push_back(std::move(entry.second));
        std::ranges::sort(seeds, {}, &SourcePIDSeed::windowID);
        remembered_ = std::move(seeds);
    }
    return *remembered_;
}

bool StoredSourcePIDSeeds::update(std::span<const SourcePIDSeed> seeds) {
    requireMainActor();
    // Compared position by position, so the same seeds in another order count as changed.
    if (remembered_ && std::ranges::equal(*remembered_, seeds)) return false;
    remembered_.emplace(seeds.begin(), seeds.end());
    return true;
}

}  // namespace vell
