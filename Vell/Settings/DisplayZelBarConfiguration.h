#pragma once

#include "Vell/ZelBar/ZelBarLayout.h"
#include "Vell/ZelBar/ZelBarLocation.h"

#include <cstdint>
#include <map>
#include <string>

namespace vell {

// The Zel-bar settings of one display, kept per display UUID text.
struct DisplayZelBarConfiguration {
    bool useZelBar = false;
    bool useVellBarForAlwaysHidden = false;
    ZelBarLocation zelBarLocation = ZelBarLocation::dynamic;
    bool alwaysShowHiddenItems = false;
    ZelBarLayout zelBarLayout = ZelBarLayout::horizontal;
    std::int64_t gridColumns = 4;
    double itemSpacingOffset = 0;  // points, -16 to 16

    bool operator==(const DisplayZelBarConfiguration&) const = default;
};

namespace Defaults {

// No display with settings of its own: the empty dictionary from display UUID text to settings, the initial value
// the settings and the profiles share.
inline const std::map<std::string, DisplayZelBarConfiguration>& defaultDisplayConfigurations() {
    static const std::map<std::string, DisplayZelBarConfiguration> configurations;
    return configurations;
}

}  // namespace Defaults

}  // namespace vell
