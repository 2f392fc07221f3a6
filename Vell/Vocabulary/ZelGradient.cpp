/*
 * Builds platform gradients from the stop list and uses them to sample, average and draw.
 * Sampling, averaging and drawing all go through nsGradient, so they leave out the same unfit
 * stops. The platform gradient is made anew for each call and each drawing, and nothing is kept
 * between them.
 */
#include "Vell/Vocabulary/ZelGradient.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

namespace {

std::optional<ColorSpace> extendedVariant(RGBColorSpace choice) {
    switch (choice) {
        case RGBColorSpace::sRGB: return ColorSpace::extendedSRGB;
        case RGBColorSpace::sRGBLinear: return ColorSpace::extendedLinearSRGB;
        case RGBColorSpace::displayP3: return ColorSpace::extendedDisplayP3;
    }
    // A value outside the named choices ends here, and imageView then returns no view.
    return std::nullopt;
}

// The Part's sample locations k / n while below 1, then 1 once when reached exactly: n + 1 of them.
std::vector<double> averageSampleLocations(std::size_t stopCount) {
    // The count must not be 0, which would make the step infinite; averageColor returns before
    // that. Four stops give 0, 0.25, 0.5, 0.75 and 1.
    const double step = 1.0 / static_cast<double>(stopCount);
    std::vector<double> locations;
    locations.reserve(stopCount + 1);
    for (std::size_t k = 0;; ++k) {
        const double location = static_cast<double>(k) * step;
        // Rounding can keep the last product just under 1, as 49 * (1.0 / 49) does; that sample is
        // kept and the next k ends the loop here, so 49 stops still give 50 samples.
        if (location > 1) break;
        locations.push_back(location);
        if (location == 1) break;
    }
    return locations;
}

}  // namespace

ZelGradient ZelGradient::withAlpha(double alpha) const {
    ZelGradient copy = *this;
    for (ColorStop& stop : copy.stops) {
        if (auto faded = stop.color.copyWithAlpha(alpha)) stop.color = std::move(*faded);
    }
    return copy;
}

std::optional<NSGradient> ZelGradient::nsGradient(ColorSpace colorSpace) const {
    std::vector<CGColor> colors;
    std::vector<double> locations;
    for (const ColorStop& stop : stops) {
        // The created colour serves only as a test. Colour and location are skipped or added
        // together, so that equal indices in the two lists belong to one stop.
        if (!CGColor::create(stop.color.space, stop.color.components)) continue;
        colors.push_back(stop.color);
        locations.push_back(stop.location);
    }
    return NSGradient::create(colors, locations, colorSpace);
}

std::optional<CGColor> ZelGradient::color(double location) const {
    const auto gradient = nsGradient(ColorSpace::extendedDisplayP3);
    if (!gradient) return std::nullopt;
    return gradient->interpolatedColor(location);
}

// One platform gradient serves every sample: it orders the stops once, and each sample is a search among them,
// so a gradient of n stops averages in n log n.
std::optional<CGColor> ZelGradient::averageColor(std::optional<ColorSpace> colorSpace, bool opaque) const {
    requireMainActor();
    if (stops.empty()) return std::nullopt;
    // The dereference relies on hasRGBModel being false for an empty optional. The working space
    // is RGB either way, which gives the four sums below their red, green, blue and alpha.
    const ColorSpace working = hasRGBModel(colorSpace) ? *colorSpace : ColorSpace::extendedDisplayP3;
    const auto gradient = nsGradient(working);
    if (!gradient) return std::nullopt;
    // The count is that of the whole list, including stops nsGradient left out: three stops with
    // one unfit are still sampled four times.
    const std::vector<double> locations = averageSampleLocations(stops.size());
    double sums[4] = {0, 0, 0, 0};
    for (const double location : locations) {
        const CGColor sample = gradient->interpolatedColor(location);
        for (std::size_t index = 0; index < 4; ++index) sums[index] += sample.components[index];
    }
    const auto count = static_cast<double>(locations.size());
    return CGColor{working, {sums[0] / count, sums[1] / count, sums[2] / count, opaque ? 1 : sums[3] / count}};
}

std::optional<GradientImageView> ZelGradient::imageView(Size size, RGBColorSpace colorSpace) const {
    requireMainActor();
    // Tested before the colour space, so a gradient without stops gives the clear colour for any
    // choice.
    if (stops.empty()) return ClearColorView{};
    const auto space = extendedVariant(colorSpace);
    if (!space) return std::nullopt;
    // The handler holds its own copy of the gradient, so a later drawing depends neither on this
    // object's lifetime nor on changes to its stops. It returns false when no platform gradient
    // can be made.
    return NSImage(size, false, [gradient = *this, space = *space](Rect destination) {
        requireMainActor();
        const auto drawn = gradient.nsGradient(space);
        return drawn && drawn->draw(destination);
    });
}

}  // namespace vell
