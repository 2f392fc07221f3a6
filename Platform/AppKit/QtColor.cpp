/*
 * Converts colours to and from Qt's, component by component with alpha last, passing through
 * device RGB on the way to Qt and labelling the result sRGB on the way back.
 */
#include "Platform/AppKit/QtColor.h"

namespace vell {

QColor qColorOf(const CGColor& color) {
    const auto rgb = color.convertedToDeviceRGB().value_or(CGColor{ColorSpace::deviceRGB, {0, 0, 0, 1}});
    return QColor::fromRgbF(static_cast<float>(rgb.components[0]), static_cast<float>(rgb.components[1]),
                            static_cast<float>(rgb.components[2]), static_cast<float>(rgb.components[3]));
}

CGColor cgColorOf(const QColor& color) {
    const QColor rgb = color.toRgb();
    return CGColor{ColorSpace::sRGB, {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()}};
}

}  // namespace vell
