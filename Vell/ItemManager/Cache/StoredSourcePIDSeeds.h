#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Items/SourcePIDSeed.h"

#include <optional>
#include <span>
#include <vector>

namespace vell {

// The stored source-process seeds as the cache passes last read or wrote them, so that the key is read at most
// once for the life of this object and written only when the seeds change. Main thread only.
class StoredSourcePIDSeeds {
public:
    explicit StoredSourcePIDSeeds(const UserDefaults& defaults);
    StoredSourcePIDSeeds(const StoredSourcePIDSeeds&) = delete;
    StoredSourcePIDSeeds& operator=(const StoredSourcePIDSeeds&) = delete;

    // The stored seeds, by window ascending: read on the first call and remembered (an absent or unreadable value
    // remembered as empty).
    const std::vector<SourcePIDSeed>& seeds();
    // Remembers `seeds` when they differ from the remembered ones; whether they did, so the caller writes the key
    // only then.
    bool update(std::span<const SourcePIDSeed> seeds);
    // Whether the seeds were read or written yet.
    bool isRemembered() const { return remembered_.has_value(); }

private:
    const UserDefaults& defaults_;
    std::optional<std::vector<SourcePIDSeed>> remembered_;
};

}  // namespace vell
