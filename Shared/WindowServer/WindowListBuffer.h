#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vell {

// A zero-filled buffer sized by a count call, for the list call that follows it.
inline std::vector<WindowID> windowListBuffer(std::int32_t count) {
    return std::vector<WindowID>(static_cast<std::size_t>(std::max(count, 0)), 0);
}

// Keeps the entries the list call reports it filled, never more than the buffer holds.
inline void keepReportedEntries(std::vector<WindowID>& buffer, std::int32_t reported) {
    buffer.resize(std::min(static_cast<std::size_t>(std::max(reported, 0)), buffer.size()));
}

}  // namespace vell
