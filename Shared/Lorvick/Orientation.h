#pragma once

#include "Shared/Lorvick/RawValue.h"

#include <cstdint>

namespace vell::lorvick {

// Which way an element is laid out.
enum class Orientation : std::int32_t { unknown = 0, vertical = 1, horizontal = 2 };

template <>
struct RawValueTraits<Orientation> {
    using Raw = std::int32_t;
    static std::int32_t of(Orientation member) { return static_cast<std::int32_t>(member); }
    // None outside 0 to 2.
    static std::optional<Orientation> from(std::int32_t raw) {
        if (raw < 0 || raw > 2) return std::nullopt;
        return static_cast<Orientation>(raw);
    }
};

}  // namespace vell::lorvick
