#pragma once

#include "Platform/System/HardwareRead.h"
#include "Simulator/Protocol/Reply.h"

#include <optional>
#include <string>
#include <vector>

namespace vell {

// Core Audio's and Core Media I/O's answer for data of an unexpected shape ('!siz').
inline constexpr std::int32_t kHardwareBadPropertySize = 0x2173697A;

// A reply as the hardware property read it stands for: the reply's error as the status, and a result of another
// shape than the property's as a bad size.
inline HardwareRead<std::uint32_t> hardwareNumberRead(const sim::Reply& reply) {
    if (!reply.ok()) return {.status = reply.error};
    if (!reply.result.is_number_unsigned()) return {.status = kHardwareBadPropertySize};
    return {.value = reply.result.get<std::uint32_t>()};
}

inline HardwareRead<std::vector<HardwareObjectID>> hardwareListRead(const sim::Reply& reply) {
    if (!reply.ok()) return {.status = reply.error};
    if (!reply.result.is_array()) return {.status = kHardwareBadPropertySize};
    HardwareRead<std::vector<HardwareObjectID>> read;
    for (const auto& id : reply.result) {
        if (!id.is_number_unsigned()) return {.status = kHardwareBadPropertySize};
        read.value.push_back(id.get<HardwareObjectID>());
    }
    return read;
}

}  // namespace vell
