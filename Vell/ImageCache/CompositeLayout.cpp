/*
 * Gathers window frames into one union, then finds a frame inside the composite by taking its
 * offset from the union's origin. All windows must be added before the composite is cut, because a
 * later one can move that origin.
 */
#include "Vell/ImageCache/CompositeLayout.h"

#include "Vell/Foundation/ImageRedraw.h"

namespace vell {

bool CompositeLayout::add(const MenuBarItem& item, const Rect& frame) {
    if (frame.width() <= 0 || frame.height() <= 0) return false;
    windowIDs.push_back(item.windowID);
    byWindow.insert_or_assign(item.windowID, std::pair(item, frame));
    unionFrame = unionOf(unionFrame, frame);
    return true;
}

// With the union starting at x 100 and a scale of 2, a 20-point-wide frame at x 110 covers pixels
// 20 to 60.
ImageRef CompositeLayout::cut(const CGImage& composite, const Rect& frame, double scale) const {
    // Left unrounded: cropping widens the rectangle to whole pixels.
    const Rect pixels = makeRect((frame.minX() - unionFrame.minX()) * scale, (frame.minY() - unionFrame.minY()) * scale,
                                 frame.width() * scale, frame.height() * scale);
    const ImageRef crop = composite.cropping(pixels);
    return crop ? redrawnInBitmap(crop) : nullptr;
}

}  // namespace vell
