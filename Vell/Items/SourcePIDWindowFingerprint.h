#pragma once

#include "Shared/WindowServer/WindowInfo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vell {

// A coarse picture of a window, enough to recognise it again: its names, its layer, and where it sits
// vertically and how big it is, in eighths of a point so that sub-pixel jitter does not count.
struct SourcePIDWindowFingerprint {
    std::optional<std::string> title;
    std::optional<std::string> ownerName;
    std::int64_t layer = 0;
    std::int64_t minYUnits = 0;
    std::int64_t widthUnits = 0;
    std::int64_t heightUnits = 0;

    bool operator==(const SourcePIDWindowFingerprint&) const = default;

    // Each geometry value times 8, rounded half away from zero. None when one is not finite or its eighths
    // do not fit a 64-bit integer: such a window is never recognised.
    static std::optional<SourcePIDWindowFingerprint> forWindow(const WindowInfo& window);
};

}  // namespace vell
