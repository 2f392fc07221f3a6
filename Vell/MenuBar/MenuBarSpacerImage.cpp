/*
 * Produces a spacer's picture as an image that paints itself through a handler. The handler
 * captures the size and the converted colour by value, so it needs nothing of the caller's when it
 * runs.
 */
#include "Vell/MenuBar/MenuBarSpacerImage.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/NSBezierPath.h"
#include "Platform/Graphics/NSImage.h"

namespace vell {

namespace {

constexpr double kHeight = 16;
constexpr double kInset = 1;
constexpr double kCornerRadius = 4;

}  // namespace

std::shared_ptr<const NSImage> drawSpacerImage(double width, const std::optional<ZelColor>& color) {
    const Size size{width, kHeight};
    // A missing colour and one that cannot be converted both end as an empty fill, so the handler
    // has a single case to test.
    const std::optional<CGColor> fill = color ? color->cgColor.convertedToDeviceRGB() : std::nullopt;
    return std::make_shared<NSImage>(size, false, [size, fill](Rect destination) {
        BitmapContext* context = currentGraphicsContext();
        if (!fill || !context) return true;
        // The destination may be drawn at another scale than the picture's points.
        const double scale = destination.size.width / size.width;
        // A 40-point spacer drawn into an 80 by 32 destination has scale 2: the inset is 2 on each
        // side, the filled rectangle 76 by 28 and the corner radius 8. The width must be above
        // zero, as the scale divides by it.
        const Rect inset = makeRect(destination.origin.x + kInset * scale, destination.origin.y + kInset * scale,
                                    destination.size.width - 2 * kInset * scale,
                                    destination.size.height - 2 * kInset * scale);
        context->setFillColor(*fill);
        context->fill(NSBezierPath::roundedRect(inset, kCornerRadius * scale, kCornerRadius * scale));
        return true;
    });
}

}  // namespace vell
