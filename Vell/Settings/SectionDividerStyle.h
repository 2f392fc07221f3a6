#pragma once

#include <cstdint>
#include <optional>

namespace vell {

// The look of the section dividers; stored by its raw value.
enum class SectionDividerStyle : std::int64_t { noDivider = 0, chevron = 1 };

constexpr std::optional<SectionDividerStyle> sectionDividerStyle(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue > 1) return std::nullopt;
    return static_cast<SectionDividerStyle>(rawValue);
}

}  // namespace vell
