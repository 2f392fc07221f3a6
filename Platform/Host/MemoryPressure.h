#pragma once

#include "Platform/FlagSet/FlagSet.h"

#include <cstdint>

namespace vell {

// How hard the system is pressed for memory, as a memory-pressure source reports it; a source listens for a
// set of these levels.
enum class MemoryPressure : std::uint32_t {
    normal = 1,
    warning = 2,
    critical = 4,
};

VELL_FLAG_SET(MemoryPressure)

}  // namespace vell
