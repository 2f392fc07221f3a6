/*
 * Draws a picture into an 8-bit premultiplied RGBA bitmap at twice its point size, then copies the
 * pixels out row by row, dividing the alpha back out of each colour.
 */
#include "Vell/Foundation/StatusItemButtonImage.h"

#include "Platform/Graphics/BitmapContext.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/NSImage.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

constexpr double kButtonScale = 2;

}  // namespace

std::optional<StatusItemImage> statusItemButtonImage(const NSImage& picture) {
    // Rounded up so that a fractional size loses no edge: 10.3 points become 20.6, hence 21
    // pixels.
    const int width = static_cast<int>(std::ceil(picture.size().width * kButtonScale));
    const int height = static_cast<int>(std::ceil(picture.size().height * kButtonScale));
    auto context = BitmapContext::create(width, height, 8, 0, ColorSpace::sRGB, kPremultipliedLast32Big);
    if (!context) return std::nullopt;
    {
        GraphicsContextScope scope(*context);
        if (!picture.draw(makeRect(0, 0, picture.size().width * kButtonScale, picture.size().height * kButtonScale))) {
            return std::nullopt;
        }
    }
    StatusItemImage image{width, height, kButtonScale, {}, picture.isTemplate()};
    image.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const auto bytes = context->data();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // Rows are stepped by the context's own stride, which may be longer than width times
            // 4.
            const auto* pixel = bytes.data() + static_cast<std::size_t>(row) * context->bytesPerRow() + column * 4;
            const double alpha = pixel[3];
            for (int component = 0; component < 3; ++component) {
                // A stored 64 under alpha 128 gives 127.5 and rounds to 128. Alpha 0 would divide
                // by zero, and the cap keeps the result within a byte.
                const double straight = alpha == 0 ? 0 : std::min(255.0, pixel[component] * 255.0 / alpha);
                image.rgba.push_back(static_cast<std::uint8_t>(std::lround(straight)));
            }
            image.rgba.push_back(pixel[3]);
        }
    }
    return image;
}

}  // namespace vell
