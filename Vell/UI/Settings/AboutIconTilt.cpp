/*
 * Turns a pointer position into tilt angles and a shadow offset, both proportional to its distance
 * from the icon's centre.
 */
#include "Vell/UI/Settings/AboutIconTilt.h"

namespace vell {

namespace {

constexpr double kIconCentre = 90;
constexpr double kMostDegrees = 14;
constexpr double kShadowTravel = 9;

}  // namespace

AboutIconTilt aboutIconTilt(std::optional<Point> hover, bool reduceMotion) {
    if (!hover || reduceMotion) return {};
    // At (180, 90), the middle of the right edge, the tilt is 0 and 14 degrees and the shadow
    // moves by (-10, 0), away from the pointer.
    return {.degreesAboutHorizontal = (kIconCentre - hover->y) / kIconCentre * kMostDegrees,
            .degreesAboutVertical = (hover->x - kIconCentre) / kIconCentre * kMostDegrees,
            .shadowOpacity = 0.28,
            .shadowRadius = 22,
            .shadowOffset = {(kIconCentre - hover->x) / kShadowTravel, (kIconCentre - hover->y) / kShadowTravel}};
}

}  // namespace vell
