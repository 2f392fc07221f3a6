/*
 * Copies an image by drawing it into a fresh bitmap context and taking an image from that.
 * Failures fall back in order: the image's own format, then 8-bit RGB, then the source itself.
 */
#include "Vell/Foundation/ImageRedraw.h"

#include "Platform/Graphics/BitmapContext.h"

namespace vell {

namespace {

std::unique_ptr<BitmapContext> contextFor(const CGImage& image) {
    if (image.colorSpace()) {
        if (auto own = BitmapContext::create(image.width(), image.height(), image.bitsPerComponent(), 0,
                                             image.colorSpace(), image.bitmapInfo())) {
            return own;
        }
    }
    return BitmapContext::create(image.width(), image.height(), 8, 0, ColorSpace::deviceRGB,
                                 BitmapInfo(AlphaInfo::premultipliedLast, ByteOrder::standard));
}

}  // namespace

ImageRef redrawnInBitmap(const ImageRef& image) {
    // A null or empty image goes back as it came, before contextFor reads through the pointer.
    if (!image || image->width() <= 0 || image->height() <= 0) return image;
    const auto context = contextFor(*image);
    if (!context) return image;
    context->draw(*image, makeRect(0, 0, image->width(), image->height()));
    const ImageRef redrawn = context->makeImage();
    return redrawn ? redrawn : image;
}

}  // namespace vell
