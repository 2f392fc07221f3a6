/*
 * Reduces both kinds of image to a drawing handler, so that drawing has a single path. A bitmap's
 * handler holds a reference to it, which keeps the pixels alive as long as the image.
 */
#include "Platform/Graphics/NSImage.h"

#include "Platform/Graphics/GraphicsContext.h"

namespace vell {

NSImage::NSImage(Size size, bool flipped, DrawingHandler handler)
    : size_(size), flipped_(flipped), handler_(std::move(handler)) {}

NSImage::NSImage(ImageRef bitmap, Size size)
    : size_(size), handler_([bitmap = std::move(bitmap)](Rect destination) {
          BitmapContext* context = currentGraphicsContext();
          if (!context || !bitmap) return false;
          context->draw(*bitmap, destination);
          return true;
      }) {}

// The handler is not called at all without a current context.
bool NSImage::draw(Rect rect) const { return currentGraphicsContext() && handler_(rect); }

}  // namespace vell
