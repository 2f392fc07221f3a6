/*
 * Reconciles fresh seeds with earlier ones, window by window. A fresh seed wins over a surviving
 * one, survivors fill the windows left over, and a recent capture date is kept while nothing else
 * about the seed has changed. The functions share no state, and the lists they return are sorted
 * by window ID.
 */
#include "Vell/Items/SourcePIDSeed.h"

#include <algorithm>

namespace vell {

namespace {

std::vector<SourcePIDSeed> sortedByWindow(std::vector<SourcePIDSeed> seeds) {
    std::ranges::stable_sort(seeds, {}, &SourcePIDSeed::windowID);
    return seeds;
}

}  // namespace

SourcePIDSeedsByWindow SourcePIDSeed::mergedBaselines(const SourcePIDSeedsByWindow& previous,
                                                      std::span<const SourcePIDSeed> fresh,
                                                      const SourcePIDSeedsByWindow& surviving) {
    SourcePIDSeedsByWindow baselines;
    // When two fresh seeds name the same window, the later one wins.
    for (const SourcePIDSeed& seed : fresh) baselines.insert_or_assign(seed.windowID, seed);
    for (const auto& [windowID, seed] : surviving) {
        if (baselines.contains(windowID)) continue;
        const auto baseline = previous.find(windowID);
        // A survivor counts only if the previous baselines held the same seed, capture date aside;
        // one without such a match is left out.
        if (baseline != previous.end() && baseline->second.isSameApartFromCaptureDate(seed)) {
            baselines.emplace(windowID, seed);
        }
    }
    return baselines;
}

std::vector<SourcePIDSeed> SourcePIDSeed::combinedSeeds(std::span<const SourcePIDSeed> fresh,
                                                        const SourcePIDSeedsByWindow& surviving) {
    SourcePIDSeedsByWindow combined = surviving;
    for (const SourcePIDSeed& seed : fresh) combined.insert_or_assign(seed.windowID, seed);
    std::vector<SourcePIDSeed> seeds;
    seeds.reserve(combined.size());
    // The order in which the map yields its seeds does not matter, as they are sorted below.
    for (auto& [windowID, seed] : combined) seeds.push_back(std::move(seed));
    return sortedByWindow(std::move(seeds));
}

std::vector<SourcePIDSeed> SourcePIDSeed::stabilizedSeeds(std::span<const SourcePIDSeed> seeds,
                                                          const SourcePIDSeedsByWindow& stored, WallInstant now,
                                                          Duration refreshInterval) {
    std::vector<SourcePIDSeed> stabilized;
    stabilized.reserve(seeds.size());
    for (const SourcePIDSeed& seed : seeds) {
        const auto previous = stored.find(seed.windowID);
        // With a refresh interval of 60 seconds, an unchanged seed stored 59 seconds ago keeps its
        // old date, while one stored 60 seconds ago takes the new one. A stored date later than
        // `now` is replaced too, so it cannot linger.
        const bool keepsStoredDate = previous != stored.end() && previous->second.isSameApartFromCaptureDate(seed) &&
                                     now - previous->second.capturedAt >= Duration::zero() &&
                                     now - previous->second.capturedAt < refreshInterval;
        stabilized.push_back(keepsStoredDate ? previous->second : seed);
    }
    return sortedByWindow(std::move(stabilized));
}

}  // namespace vell
