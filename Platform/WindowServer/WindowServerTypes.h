#pragma once

// The declaration only: the whole library costs each includer seconds of compiling. Code that builds or
// reads a PropertyList includes "Platform/Coding/Json.h" itself.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace vell {

using WindowID = std::uint32_t;
using DisplayID = std::uint32_t;
using SpaceID = std::uint64_t;
using ProcessID = std::int32_t;

// A property-list value as the window server hands it out (lists, dictionaries with text keys, numbers,
// text, flags); null stands for no value at all. Callers check the shape they expect, as they must with the
// real calls.
using PropertyList = nlohmann::json;

// Names a process to the window server's process calls.
struct ProcessSerialNumber {
    ProcessID pid = 0;
};

}  // namespace vell
