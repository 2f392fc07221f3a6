/*
 * Reduces colour samples to a few dominant swatches. Samples are counted and summed in buckets of
 * similar colour, the buckets are ordered by size, and the constructor walks them greedily, so a
 * colour taken early can shut out later ones near it.
 */
#include "Vell/Foundation/WallpaperPalette.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vell {

namespace {

struct Bucket {
    int index = 0;
    std::size_t count = 0;
    double red = 0;
    double green = 0;
    double blue = 0;
};

// A channel's 5-bit level. Values that are not numbers count as 0.
int level(double channel) {
    // The comparison is false for a NaN, which is how it ends up as 0.
    const double clamped = channel > 0 ? std::min(channel, 1.0) : 0;
    // A full channel gives 32, one past the last level, so it is capped at 31; 0.5 gives 16.
    return std::min(static_cast<int>(clamped * 32), 31);
}

int bucketIndex(const WallpaperPalette::Sample& sample) {
    // Packs three levels into one number from 0 to 32767; pure red is 31 * 1024 = 31744.
    return level(sample.red) * 1024 + level(sample.green) * 32 + level(sample.blue);
}

double distance(const WallpaperPalette::Swatch& swatch, double red, double green, double blue) {
    return std::sqrt((swatch.red - red) * (swatch.red - red) + (swatch.green - green) * (swatch.green - green) +
                     (swatch.blue - blue) * (swatch.blue - blue));
}

std::vector<Bucket> sortedBuckets(const std::vector<WallpaperPalette::Sample>& samples) {
    // The map yields buckets by rising index, and the stable sort keeps that order among equal
    // counts.
    std::map<int, Bucket> byIndex;
    for (const auto& sample : samples) {
        Bucket& bucket = byIndex[bucketIndex(sample)];
        bucket.index = bucketIndex(sample);
        ++bucket.count;
        bucket.red += sample.red;
        bucket.green += sample.green;
        bucket.blue += sample.blue;
    }
    std::vector<Bucket> buckets;
    for (const auto& entry : byIndex) buckets.push_back(entry.second);
    std::stable_sort(buckets.begin(), buckets.end(),
                     [](const Bucket& left, const Bucket& right) { return left.count > right.count; });
    return buckets;
}

}  // namespace

WallpaperPalette::WallpaperPalette(const std::vector<Sample>& samples, int maxSwatches, double minimumDistance) {
    if (maxSwatches <= 0 || samples.empty()) return;
    const auto total = static_cast<double>(samples.size());
    for (const Bucket& bucket : sortedBuckets(samples)) {
        if (swatches.size() >= static_cast<std::size_t>(maxSwatches)) break;
        const auto count = static_cast<double>(bucket.count);
        const double red = bucket.red / count;
        const double green = bucket.green / count;
        const double blue = bucket.blue / count;
        const bool tooClose = std::any_of(swatches.begin(), swatches.end(), [&](const Swatch& taken) {
            return distance(taken, red, green, blue) < minimumDistance;
        });
        // The share is of all samples, skipped groups included, so weights may add up to less than
        // 1: with groups of 6, 3 and 1 and the second too close, they are 0.6 and 0.1.
        if (!tooClose) swatches.push_back({red, green, blue, count / total});
    }
}

}  // namespace vell
