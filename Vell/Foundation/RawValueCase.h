#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vell {

// The case of `all` whose raw text, by its `rawValue`, is exactly `text`; none when no case has it.
template <class Enum, std::size_t Count>
std::optional<Enum> caseWithRawText(const std::array<Enum, Count>& all, std::string_view text) {
    for (const Enum candidate : all) {
        if (rawValue(candidate) == text) return candidate;
    }
    return std::nullopt;
}

}  // namespace vell
