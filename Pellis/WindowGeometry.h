#pragma once

#include "Platform/Geometry/Geometry.h"

#include <string>

// Geometry as the source-process scan measures and logs it.
namespace vell::Pellis {

constexpr Point centreOf(const Rect& rect) { return {rect.midX(), rect.midY()}; }

// The Euclidean distance.
double distance(Point from, Point to);

// "(1200.0, 0.0, 30.0, 37.0)" and "(1215.0, 18.5)": each number as log lines write a real number.
std::string describe(const Rect& rect);
std::string describe(Point point);

}  // namespace vell::Pellis
