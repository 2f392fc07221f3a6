/*
 * Picks an item's picture by falling through capture, application icon and generic symbol, then
 * scales it to the menu bar. The kind set by choose() decides how drawnSize() scales.
 */
#include "Vell/ZelBar/Views/ZelBarItemPicture.h"

namespace vell {

namespace {

ZelBarItemPicture iconOf(ImageRef bitmap) {
    // Measured before the bitmap is moved into the result; each pixel counts as one point.
    const Size size{static_cast<double>(bitmap->width()), static_cast<double>(bitmap->height())};
    return {ZelBarItemPicture::Kind::icon, std::move(bitmap), std::nullopt, {}, size};
}

}  // namespace

std::optional<ZelBarItemPicture> ZelBarItemPicture::choose(const Sources& sources, const std::string& displayName) {
    if (sources.capture && sources.capture->cgImage) {
        if (sources.prefersAppIcon) {
            // Without an icon the capture is used after all.
            if (ImageRef icon = sources.fallbackIcon()) return iconOf(std::move(icon));
        }
        const CapturedImage& capture = *sources.capture;
        // A scale that is not positive counts as 1; 48 by 44 pixels at scale 2 become 24 by 22
        // points.
        const double scale = capture.scale > 0 ? capture.scale : 1;
        return ZelBarItemPicture{Kind::capture, capture.cgImage, std::nullopt, {},
                                 Size{capture.cgImage->width() / scale, capture.cgImage->height() / scale}};
    }
    if (ImageRef icon = sources.fallbackIcon()) return iconOf(std::move(icon));
    if (!sources.hasSymbol(kGenericSymbol)) return std::nullopt;
    return ZelBarItemPicture{Kind::icon, nullptr, std::string(kGenericSymbol), displayName, kSymbolSize};
}

Size ZelBarItemPicture::drawnSize(std::optional<double> maxHeight) const {
    if (size.height <= 0 || !maxHeight || *maxHeight <= 0) return size;
    if (kind == Kind::icon) return {kIconShare * *maxHeight, kIconShare * *maxHeight};
    // A 30 by 20 capture under a height of 24 becomes 36 by 24.
    return {size.width * *maxHeight / size.height, *maxHeight};
}

}  // namespace vell
