/*
 * Boxes an image reference on the heap so that a raw pointer can carry it.
 */
#include "Platform/Graphics/RetainedImage.h"

#include <memory>

namespace vell {

struct RetainedImage {
    ImageRef image;
};

RetainedImageRef retainImage(ImageRef image) {
    if (!image) return nullptr;
    return new RetainedImage{std::move(image)};
}

ImageRef adoptImage(RetainedImageRef image) {
    // Deletes the box on return, after its image has moved out.
    const std::unique_ptr<RetainedImage> owned(image);
    return owned ? std::move(owned->image) : nullptr;
}

}  // namespace vell
