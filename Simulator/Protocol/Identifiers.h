#pragma once

#include <cstdint>

namespace vell::sim {

using DisplayID = std::uint32_t;
using WindowNumber = std::uint32_t;
using Pid = std::int32_t;
using SpaceID = std::uint64_t;
using StatusItemID = std::uint64_t;

}  // namespace vell::sim
