#pragma once

#include "Shared/WindowServer/UUID.h"
#include "Vell/Vocabulary/ZelColor.h"

#include <algorithm>
#include <optional>

namespace vell {

// A blank status item of the application's own that opens a gap of its width between menu-bar items, filled
// with its colour or left empty. Spacers compare by every field; a width that is NaN equals nothing.
struct MenuBarSpacer {
    static constexpr double kMinimumWidth = 8;
    static constexpr double kMaximumWidth = 300;
    static constexpr double kDefaultWidth = 40;

    UUID id;
    double width = kDefaultWidth;  // points, kept from kMinimumWidth to kMaximumWidth
    std::optional<ZelColor> color;

    bool operator==(const MenuBarSpacer&) const = default;

    static double clampedWidth(double width) { return std::clamp(width, kMinimumWidth, kMaximumWidth); }
};

}  // namespace vell
