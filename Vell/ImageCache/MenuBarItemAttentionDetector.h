#pragma once

#include "Vell/Items/MenuBarItemTag.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vell {

// Recognises items whose picture blinks: within a sliding window the picture changes often enough, most of those
// changes go back to a picture shown earlier in the window, and only a few pictures take part. A clock or a meter,
// which keeps moving to new pictures, does not qualify. A plain value, kept by the image cache on the main thread.
// Times are seconds since the reference date on the wall clock.
struct MenuBarItemAttentionDetector {
    // The image cache's values are the defaults.
    struct Configuration {
        // The length of the sliding window, seconds; a sample exactly this old still counts.
        double window = 6.0;
        // Changes between consecutive samples needed.
        std::int64_t minimumChanges = 3;
        // The most different fingerprints the window may hold.
        std::int64_t maximumDistinctStates = 3;
        // Changes back to a fingerprint seen earlier in the window needed.
        std::int64_t minimumRevisits = 2;

        bool operator==(const Configuration&) const = default;
    };

    struct Sample {
        std::int64_t fingerprint = 0;
        double timestamp = 0;

        bool operator==(const Sample&) const = default;
    };

    Configuration configuration;
    // Each watched tag's samples, oldest first.
    std::unordered_map<MenuBarItemTag, std::vector<Sample>> samples;

    // Appends the sample and drops the tag's samples older than the window.
    void record(std::int64_t fingerprint, const MenuBarItemTag& tag, double now);
    // Whether the tag's samples within the window show blinking. Changes nothing.
    bool isSeekingAttention(const MenuBarItemTag& tag, double now) const;
};

}  // namespace vell
