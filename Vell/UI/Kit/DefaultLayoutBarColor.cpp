/*
 * Picks between two fixed opaque sRGB greys, faintly blue; whatever is not dark gets the light
 * one.
 */
#include "Vell/UI/Kit/DefaultLayoutBarColor.h"

namespace vell {

CGColor defaultLayoutBarColor(SystemAppearance appearance) {
    return appearance == SystemAppearance::dark ? CGColor{ColorSpace::sRGB, {0.17, 0.17, 0.18, 1}}
                                                : CGColor{ColorSpace::sRGB, {0.86, 0.86, 0.87, 1}};
}

}  // namespace vell
