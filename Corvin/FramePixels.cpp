/*
 * Draws an image into a bitmap of the frame format and copies its bytes out, and scans such bytes
 * for a visible pixel. Row length is the bitmap's choice, so it travels with the pixels and has to
 * be used for stepping between rows.
 */
#include "Corvin/FramePixels.h"

#include "Platform/Graphics/BitmapContext.h"
#include "Shared/Messages/CorvinFrame.h"
#include "Shared/Messages/CorvinFrameLayout.h"

namespace vell::Corvin {

namespace {

constexpr std::size_t kAlphaOffset = 3;  // blue, green, red, alpha

}  // namespace

std::optional<FramePixels> makeFramePixels(const CGImage& image) {
    if (image.width() == 0 || image.height() == 0) return std::nullopt;
    const auto bitmap = BitmapContext::create(image.width(), image.height(), 8, 0, ColorSpace::deviceRGB,
                                              BitmapInfo(Frame::bitmapInfo));
    if (!bitmap) return std::nullopt;
    bitmap->draw(image, makeRect(0, 0, image.width(), image.height()));
    // Row padding counts towards the size: 20 rows of 64 bytes are 1280 bytes, however narrow the
    // image.
    const auto size = bitmap->bytesPerRow() * static_cast<std::size_t>(image.height());
    if (size < 1 || size > static_cast<std::size_t>(kMaxFramePixelBytes)) return std::nullopt;
    const auto bytes = bitmap->data().first(size);
    return FramePixels{{bytes.begin(), bytes.end()}, static_cast<std::int64_t>(bitmap->bytesPerRow())};
}

bool isBlank(std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height, std::int64_t bytesPerRow) {
    // Has to come before the scan, which reads through a raw pointer and relies on the layout
    // fitting the buffer.
    if (!isUsablePixelLayout(width, height, bytesPerRow, pixels.size())) return true;
    for (std::int64_t row = 0; row < height; ++row) {
        // With 64-byte rows, the alpha of row 2, column 3 is at 2 × 64 + 3 + 4 × 3 = 143.
        const auto* alpha = pixels.data() + row * bytesPerRow + kAlphaOffset;
        for (std::int64_t column = 0; column < width; ++column) {
            if (alpha[4 * column] != 0) return false;
        }
    }
    return true;
}

}  // namespace vell::Corvin
