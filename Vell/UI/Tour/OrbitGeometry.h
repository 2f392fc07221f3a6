#pragma once

namespace vell {

// Where a glyph of the welcome slide's rings stands: its scale about its centre, its opacity and its offset from
// the centre of the rings, in points (y grows downwards).
struct GlyphPlacement {
    double scale = 0;
    double opacity = 0;
    double offsetX = 0;
    double offsetY = 0;

    bool operator==(const GlyphPlacement&) const = default;
};

// A ring's rotation, in degrees, `elapsedSeconds` after it started turning: one turn per `periodSeconds`, the
// other way when reversed, none with reduce motion.
double orbitAngle(double elapsedSeconds, double periodSeconds, bool reversed, bool reduceMotion);

// The fixed place on its ring of glyph `index` of `count`, in degrees.
double glyphPhase(int index, int count, double phaseShiftDegrees);

// A glyph out on its ellipse (nearer the viewer below, so larger and brighter there) or gathered in the centre.
GlyphPlacement glyphPlacement(double orbitDegrees, double phaseDegrees, double radiusX, double radiusY, bool out);

}  // namespace vell
