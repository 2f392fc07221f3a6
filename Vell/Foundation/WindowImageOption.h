#pragma once

#include "Platform/FlagSet/FlagSet.h"

#include <cstdint>

namespace vell {

// The window-image option bits captures take. Only ignore framing and nominal resolution change a capture.
enum class WindowImageOption : std::uint32_t {
    none = 0,
    boundsIgnoreFraming = 1,
    shouldBeOpaque = 2,
    onlyShadows = 4,
    bestResolution = 8,
    nominalResolution = 16,
};

VELL_FLAG_SET(WindowImageOption)

}  // namespace vell
