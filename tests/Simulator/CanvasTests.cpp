#include "Simulator/Model/Canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace vell::sim::test {
namespace {

using PixelBytes = std::array<std::uint8_t, 4>;

ItemImage rowOf(const std::vector<PixelBytes>& pixels) {
    ItemImage image;
    image.width = static_cast<int>(pixels.size());
    image.height = 1;
    for (const PixelBytes& pixel : pixels) image.rgba.insert(image.rgba.end(), pixel.begin(), pixel.end());
    return image;
}

PixelBytes pixelAt(const ItemImage& image, int x) {
    const auto* pixel = &image.rgba[static_cast<std::size_t>(x) * 4];
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// An image drawn across the surface's edge: the pixel before the edge is cut, a clear pixel leaves the grey under
// it, a half-covering one blends, an opaque one replaces the grey, and the whole drawn at half its alpha blends
// even its opaque pixels.
TEST(Canvas, AnImageBlendsEachOfItsPixelsThatLandOnTheSurface) {
    const ItemImage image = rowOf({{200, 0, 0, 255}, {9, 9, 9, 0}, {0, 0, 200, 128}, {0, 200, 0, 255}});
    const Rgba grey{100, 100, 100, 255};
    struct Case {
        double alpha;
        std::array<PixelBytes, 3> expected;
    };
    for (const Case& drawn : {Case{1, {{{100, 100, 100, 255}, {50, 50, 150, 255}, {0, 200, 0, 255}}}},
                              Case{0.5, {{{100, 100, 100, 255}, {75, 75, 125, 255}, {50, 150, 50, 255}}}},
                              Case{0, {{{100, 100, 100, 255}, {100, 100, 100, 255}, {100, 100, 100, 255}}}}}) {
        Canvas canvas(3, 1, grey);
        canvas.drawImage(image, -1, 0, drawn.alpha);
        const ItemImage result = std::move(canvas).take(1);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(pixelAt(result, x), drawn.expected[x]) << "alpha " << drawn.alpha << ", x " << x;
    }
}

}  // namespace
}  // namespace vell::sim::test
