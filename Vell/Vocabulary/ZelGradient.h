#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGColor.h"
#include "Platform/Graphics/NSGradient.h"
#include "Platform/Graphics/NSImage.h"

#include <optional>
#include <variant>
#include <vector>

namespace vell {

// The RGB colour spaces a view may draw a gradient in.
enum class RGBColorSpace { sRGB, sRGBLinear, displayP3 };

// What ZelGradient::imageView shows: the clear colour, or an image that draws the gradient.
struct ClearColorView {
    bool operator==(const ClearColorView&) const = default;
};
using GradientImageView = std::variant<ClearColorView, NSImage>;

// An ordered list of colour stops, kept as arranged: neither sorted by location nor limited, and two stops may
// share a location. Gradients compare by their stops: the count, then each stop's colour (space and components)
// and location in order. The drawing operations work on the main thread.
struct ZelGradient {
    struct ColorStop {
        CGColor color;
        double location = 0;  // 0 is the start, 1 the end; any number reads.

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

    // The same stops with every colour at `alpha`; a colour without components is kept as it is.
    ZelGradient withAlpha(double alpha) const;
    // The platform's gradient of the stops in `colorSpace` (an RGB one), in list order; a stop whose colour does not
    // fit its space is left out with its location. None without stops, or when the platform makes none.
    std::optional<NSGradient> nsGradient(ColorSpace colorSpace) const;
    // The gradient's colour at `location`, in extended Display P3; none where no gradient can be made.
    std::optional<CGColor> color(double location) const;
    // One colour for the whole gradient: the mean of n + 1 evenly spaced samples from 0 to 1 (n stops) in
    // `colorSpace` when it is an RGB one, else in extended Display P3; alpha 1 when `opaque`, else the mean alpha.
    // None without stops, or when no sample yields a colour.
    std::optional<CGColor> averageColor(std::optional<ColorSpace> colorSpace, bool opaque) const;
    // A view of the gradient at `size`, drawn left to right in the extended variant of `colorSpace` whenever it is
    // shown: the clear colour without stops; none for a colour space that is none of the RGB choices.
    std::optional<GradientImageView> imageView(Size size, RGBColorSpace colorSpace) const;

    bool operator==(const ZelGradient&) const = default;
};

}  // namespace vell

template <>
struct std::hash<vell::ZelGradient::ColorStop> {
    std::size_t operator()(const vell::ZelGradient::ColorStop& stop) const {
        std::size_t seed = vell::hashOf(stop.color);
        vell::hashNumberInto(seed, stop.location);
        return seed;
    }
};

template <>
struct std::hash<vell::ZelGradient> {
    std::size_t operator()(const vell::ZelGradient& gradient) const {
        std::size_t seed = gradient.stops.size();
        for (const auto& stop : gradient.stops) vell::hashInto(seed, std::hash<vell::ZelGradient::ColorStop>{}(stop));
        return seed;
    }
};
