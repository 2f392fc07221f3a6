/*
 * Turns elapsed time into a ring's angle, and that angle plus a glyph's fixed phase into its
 * place, size and opacity, with no state kept between calls.
 */
#include "Vell/UI/Tour/OrbitGeometry.h"

#include <cmath>
#include <numbers>

namespace vell {

double orbitAngle(double elapsedSeconds, double periodSeconds, bool reversed, bool reduceMotion) {
    if (reduceMotion || periodSeconds <= 0) return 0;
    const double angle = std::fmod(elapsedSeconds, periodSeconds) / periodSeconds * 360;
    return reversed ? -angle : angle;
}

double glyphPhase(int index, int count, double phaseShiftDegrees) {
    // The second of four glyphs with no shift stands at 90 degrees; an empty ring avoids the
    // division.
    return count > 0 ? static_cast<double>(index) / count * 360 + phaseShiftDegrees : phaseShiftDegrees;
}

GlyphPlacement glyphPlacement(double orbitDegrees, double phaseDegrees, double radiusX, double radiusY, bool out) {
    if (!out) return {.scale = 0.2, .opacity = 0, .offsetX = 0, .offsetY = 0};
    const double theta = (orbitDegrees + phaseDegrees) * std::numbers::pi / 180;
    // 1 at the bottom of the ellipse, giving scale 1.15 and full opacity; 0 at the top, giving 0.6
    // and 0.55.
    const double nearness = (std::sin(theta) + 1) / 2;
    return {.scale = 0.6 + 0.55 * nearness,
            .opacity = 0.55 + 0.45 * nearness,
            .offsetX = radiusX * std::cos(theta),
            .offsetY = radiusY * std::sin(theta)};
}

}  // namespace vell
