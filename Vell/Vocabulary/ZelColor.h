#pragma once

#include "Platform/Graphics/CGColor.h"

namespace vell {

// A colour as the settings keep and store it. Two are equal, and hash alike, when their colours are: the same
// space and the same components, so equal numbers in two spaces differ.
struct ZelColor {
    CGColor cgColor;

    bool operator==(const ZelColor&) const = default;
};

}  // namespace vell

template <>
struct std::hash<vell::ZelColor> {
    std::size_t operator()(const vell::ZelColor& color) const { return vell::hashOf(color.cgColor); }
};
