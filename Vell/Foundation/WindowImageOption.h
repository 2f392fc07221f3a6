#pragma once

#include <cstdint>

namespace vell {

// The window-image option bits captures take. Only ignore framing and nominal resolution change a capture.
enum class WindowImageOption : std::uint32_t {
    none = 0,
    boundsIgnoreFraming = 1,
    shouldBeOpaque = 2,
    onlyShadows = 4,
    bestResolution = 8,
    nominalResolution = 16,
};

constexpr WindowImageOption operator|(WindowImageOption left, WindowImageOption right) {
    return static_cast<WindowImageOption>(static_cast<std::uint32_t>(left) | static_cast<std::uint32_t>(right));
}

constexpr bool contains(WindowImageOption options, WindowImageOption option) {
    return (static_cast<std::uint32_t>(options) & static_cast<std::uint32_t>(option)) != 0;
}

}  // namespace vell
