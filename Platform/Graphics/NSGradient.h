#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGColor.h"

#include <optional>
#include <vector>

namespace vell {

// A gradient as the user interface draws it: colours at locations, in one RGB colour space. Colours are taken into
// that space without conversion (a grey becomes the RGB colour of equal components), as CGColor has them.
// Between two neighbouring locations every component, alpha with them, runs linearly; before the first location
// the first colour holds, after the last the last.
//
//     auto gradient = NSGradient::create({white, black}, {0, 1}, ColorSpace::extendedDisplayP3);
//     CGColor grey = gradient->interpolatedColor(0.5);
class NSGradient {
public:
    struct Stop {
        CGColor color;  // in the gradient's space
        double location = 0;
    };

    // None without colours, when the counts of colours and locations differ, for a space without the RGB model or
    // a colour whose components do not fit its own space. The colours are put in order of location, those at one
    // location keeping their order; a location that is no number is passed over with its colour.
    static std::optional<NSGradient> create(const std::vector<CGColor>& colors, const std::vector<double>& locations,
                                            ColorSpace space);

    ColorSpace colorSpace() const { return space_; }
    // In order of location.
    const std::vector<Stop>& stops() const { return stops_; }

    // The colour at `location`, in the gradient's space; the first colour for a location that is no number.
    CGColor interpolatedColor(double location) const;
    // Fills `rect` of the current graphics context left to right (angle 0), one column a point, each with the
    // colour at its middle; false without a context.
    bool draw(Rect rect) const;

private:
    NSGradient(ColorSpace space, std::vector<Stop> stops) : space_(space), stops_(std::move(stops)) {}

    ColorSpace space_;
    std::vector<Stop> stops_;
};

}  // namespace vell
