#pragma once

#include "Platform/Geometry/Geometry.h"

#include <cstdint>
#include <optional>

namespace vell {

// Four-character pixel-format codes of capture output.
inline constexpr std::uint32_t kPixelFormatBGRA = 0x42475241;  // 'BGRA'

// How a screenshot or stream renders its content. Unset values are the platform's defaults: the whole
// display, at its own size in pixels, with the cursor, in the default pixel format.
struct StreamConfiguration {
    bool showsCursor = true;
    bool ignoreShadowsDisplay = false;
    // In points, relative to the display's top-left corner.
    std::optional<Rect> sourceRect;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<std::uint32_t> pixelFormat;
};

}  // namespace vell
