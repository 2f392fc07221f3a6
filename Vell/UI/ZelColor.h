#pragma once

#include "Platform/Graphics/CGColor.h"

namespace vell {

// A colour as the settings keep and store it. Two are equal when their colours are: the same space and the same
// components, so equal numbers in two spaces differ.
struct ZelColor {
    CGColor cgColor;

    bool operator==(const ZelColor&) const = default;
};

}  // namespace vell
