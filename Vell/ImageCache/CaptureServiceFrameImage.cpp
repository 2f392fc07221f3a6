/*
 * Turns a frame received from the capture service into an image, filling the pixel format from the
 * frame's own numbers and handing the pixel buffer on by move.
 */
#include "Vell/ImageCache/CaptureServiceFrameImage.h"

#include "Vell/Items/CorvinFramePlausibility.h"

namespace vell {

ImageRef imageOfFrame(Corvin::Frame frame) {
    // Has to precede the casts below, which rely on its limits.
    if (!Corvin::isPlausibleFrame(frame)) return nullptr;
    // The limits keep every size within an int.
    const ImageFormat format{
        .width = static_cast<int>(frame.width),
        .height = static_cast<int>(frame.height),
        .bitsPerComponent = 8,
        .bitsPerPixel = 32,
        .bytesPerRow = static_cast<std::size_t>(frame.bytesPerRow),
        .colorSpace = ColorSpace::deviceRGB,
        .bitmapInfo = BitmapInfo(Corvin::Frame::bitmapInfo),
    };
    return CGImage::create(format, std::move(frame.pixels));
}

}  // namespace vell
