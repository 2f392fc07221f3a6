/*
 * Turns colours and locations into sorted stops of one RGB space, and interpolates between them.
 * `create` guarantees at least one stop, four components in each and no NaN location; the lookups
 * rely on all three. Drawing samples the interpolation once per column and fills thin rectangles
 * in the thread's current context.
 */
#include "Platform/Graphics/NSGradient.h"

#include "Platform/Graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

// The colour's RGB components and alpha, relabelled as the gradient's space.
std::optional<CGColor> inGradientSpace(const CGColor& color, ColorSpace space) {
    // Used only as a check of the component count; the colour it makes is dropped.
    if (!CGColor::create(color.space, color.components)) return std::nullopt;
    auto rgb = color.convertedToDeviceRGB();
    if (!rgb) return std::nullopt;
    rgb->space = space;
    return rgb;
}

CGColor mixed(const CGColor& from, const CGColor& to, double fraction) {
    CGColor color = from;
    for (std::size_t index = 0; index < color.components.size(); ++index) {
        // Both colours must have equally many components, as stops do.
        color.components[index] += (to.components[index] - from.components[index]) * fraction;
    }
    return color;
}

}  // namespace

std::optional<NSGradient> NSGradient::create(const std::vector<CGColor>& colors, const std::vector<double>& locations,
                                             ColorSpace space) {
    if (colors.empty() || colors.size() != locations.size() || modelOf(space) != ColorSpaceModel::rgb) {
        return std::nullopt;
    }
    std::vector<Stop> stops;
    stops.reserve(colors.size());
    for (std::size_t index = 0; index < colors.size(); ++index) {
        auto color = inGradientSpace(colors[index], space);
        // Comes before the location test, so an unfit colour fails the whole gradient even if its
        // location is NaN.
        if (!color) return std::nullopt;
        if (std::isnan(locations[index])) continue;
        stops.push_back({std::move(*color), locations[index]});
    }
    if (stops.empty()) return std::nullopt;
    // NaN has no place in an ordering, so those stops had to go before the sort.
    std::ranges::stable_sort(stops, {}, &Stop::location);
    return NSGradient(space, std::move(stops));
}

CGColor NSGradient::interpolatedColor(double location) const {
    // Written as a negation so that NaN, for which each comparison is false, ends up here.
    if (!(location > stops_.front().location)) return stops_.front().color;
    if (!(location < stops_.back().location)) return stops_.back().color;
    // The first stop past the location has one at or before it: the location lies between the two.
    const auto after = std::ranges::upper_bound(stops_, location, {}, &Stop::location);
    const Stop& before = *(after - 1);
    // The divisor is above zero, as `after` is past the location and `before` is not. With stops
    // at 0, 0.5, 0.5 and 1, location 0.5 takes the second 0.5 stop at fraction 0, which gives a
    // hard edge.
    return mixed(before.color, after->color, (location - before.location) / (after->location - before.location));
}

bool NSGradient::draw(Rect rect) const {
    BitmapContext* context = currentGraphicsContext();
    if (!context) return false;
    const int columns = static_cast<int>(std::ceil(rect.width()));
    for (int column = 0; column < columns; ++column) {
        const double left = rect.minX() + column;
        // The last column may be narrower: a width of 2.5 gives 3 columns, the last 0.5 wide and
        // sampled at 2.25 / 2.5 = 0.9.
        const double width = std::min(1.0, rect.maxX() - left);
        context->setFillColor(interpolatedColor((column + width / 2) / rect.width()));
        context->fill(NSBezierPath::rect(Rect{Point{left, rect.minY()}, Size{width, rect.height()}}));
    }
    return true;
}

}  // namespace vell
