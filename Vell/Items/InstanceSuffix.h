#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vell {

// An identifier text cut at its last colon where what follows is a decimal signed integer: the instance index
// that tells same-titled items apart.
struct InstanceSuffix {
    std::string_view stem;       // everything before that colon
    std::string_view indexText;  // the integer as written
    std::int64_t index = 0;
};

// None when `text` has no colon, or the text after its last colon is empty or no decimal integer.
std::optional<InstanceSuffix> splitInstanceSuffix(std::string_view text);

}  // namespace vell
