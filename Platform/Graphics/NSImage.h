#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGImage.h"

#include <functional>
#include <memory>

namespace vell {

// An image as the user interface draws it: a size in points and what draws it into a rectangle of any size,
// either a bitmap or a drawing handler. Template images are tinted by whoever shows them.
class NSImage {
public:
    // Draws into the current graphics context, into the given rectangle; reports whether it succeeded.
    using DrawingHandler = std::function<bool(Rect destination)>;

    NSImage(Size size, bool flipped, DrawingHandler handler);
    // The bitmap scaled to the rectangle it is drawn into.
    NSImage(ImageRef bitmap, Size size);

    Size size() const { return size_; }
    bool isFlipped() const { return flipped_; }
    bool isTemplate() const { return template_; }
    void setTemplate(bool isTemplate) { template_ = isTemplate; }

    // Draws into the current graphics context; false when there is none or the drawing fails.
    bool draw(Rect rect) const;

private:
    Size size_;
    bool flipped_ = false;
    bool template_ = false;
    DrawingHandler handler_;
};

}  // namespace vell
