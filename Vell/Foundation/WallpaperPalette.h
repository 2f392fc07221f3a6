#pragma once

#include <vector>

namespace vell {

// The few colours that dominate a desktop picture, each with the share of the picture it stands for, most
// strongly represented first. A plain value.
struct WallpaperPalette {
    struct Sample {
        double red = 0;
        double green = 0;
        double blue = 0;
        bool operator==(const Sample&) const = default;
    };

    struct Swatch {
        double red = 0;
        double green = 0;
        double blue = 0;
        double weight = 0;
        bool operator==(const Swatch&) const = default;
    };

    WallpaperPalette() = default;
    // Groups the samples by colour quantised to 5 bits a channel and takes the groups' mean colours, most
    // populated first (equal counts: lower group first), skipping any closer than `minimumDistance` to a
    // colour already taken, up to `maxSwatches`. Each swatch weighs its group's share of all samples.
    WallpaperPalette(const std::vector<Sample>& samples, int maxSwatches, double minimumDistance);

    std::vector<Swatch> swatches;

    bool operator==(const WallpaperPalette&) const = default;
};

}  // namespace vell
