#pragma once

#include "Platform/Graphics/CGColor.h"

#include <vector>

namespace vell {

// An ordered list of colour stops. Gradients compare by their stops: the count, then each stop's colour (space
// and components) and location in order.
struct ZelGradient {
    struct ColorStop {
        CGColor color;
        double location = 0;  // From 0 to 1.

        bool operator==(const ColorStop&) const = default;
    };

    std::vector<ColorStop> stops;

    // Opaque white in sRGB at 0 to opaque black in sRGB at 1, shared once made.
    static const ZelGradient& defaultGradient() {
        static const ZelGradient gradient{{
            {CGColor{ColorSpace::sRGB, {1, 1, 1, 1}}, 0},
            {CGColor{ColorSpace::sRGB, {0, 0, 0, 1}}, 1},
        }};
        return gradient;
    }

    bool operator==(const ZelGradient&) const = default;
};

}  // namespace vell
