#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Simulator/Model/Display.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>

namespace vell::test {

// The simulated menu bar lets half of a set wallpaper colour through its own (236, 236, 238): the colour a
// capture of the bar over that wallpaper averages to, as device RGB components from 0 to 1.
inline std::array<double, 3> barOver(sim::RgbColour wallpaper) {
    const std::array<int, 3> bar{236, 236, 238};
    std::array<double, 3> mixed{};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        mixed[channel] = ((bar[channel] + wallpaper[channel] + 1) / 2) / 255.0;
    }
    return mixed;
}

// An opaque colour within 0.01 of the expected device RGB components.
MATCHER_P(ColourNear, expected, "") {
    const auto rgb = arg.convertedToDeviceRGB();
    if (!rgb || rgb->components.size() != 4) return false;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        if (std::abs(rgb->components[channel] - expected[channel]) > 0.01) return false;
    }
    return rgb->components[3] == 1;
}

}  // namespace vell::test
