#include "Vell/Foundation/ImageResizing.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>
#include <cmath>

namespace vell {

std::shared_ptr<const NSImage> resized(const std::shared_ptr<const NSImage>& image, Size box) {
    const Size size = image->size();
    const double scale = std::max(size.width / box.width, size.height / box.height);
    // A zero-sized image (or box) gives no usable scale: dividing by it would make the size NaN or infinite.
    if (!std::isfinite(scale) || scale <= 0) return image;
    auto scaled =
        std::make_shared<NSImage>(Size{size.width / scale, size.height / scale}, false, [image](Rect destination) {
            requireMainActor();
            image->draw(destination);
            return true;
        });
    scaled->setTemplate(image->isTemplate());
    return scaled;
}

}  // namespace vell
