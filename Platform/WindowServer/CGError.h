#pragma once

#include <cstdint>

namespace vell {

// Result codes of window-server and Core Graphics calls. Any 32-bit value can arrive, named or not.
enum class CGError : std::int32_t {
    success = 0,
    failure = 1000,
    illegalArgument = 1001,
    invalidConnection = 1002,
    invalidContext = 1003,
    cannotComplete = 1004,
    notImplemented = 1006,
    rangeCheck = 1007,
    typeCheck = 1008,
    invalidOperation = 1010,
    noneAvailable = 1011,
};

// What the process lookup answers for a process identifier that names no running process.
inline constexpr std::int32_t kProcessNotFound = -600;

}  // namespace vell
