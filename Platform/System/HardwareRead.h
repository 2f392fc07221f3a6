#pragma once

#include <cstdint>

namespace vell {

// One property read of a hardware object (Core Audio, Core Media I/O): the status the system answered, 0 for
// success, and on success the value read.
template <class Value>
struct HardwareRead {
    std::int32_t status = 0;
    Value value{};

    bool succeeded() const { return status == 0; }
};

// The identifier of a hardware object (AudioObjectID, CMIOObjectID); 0 is no object.
using HardwareObjectID = std::uint32_t;

}  // namespace vell
