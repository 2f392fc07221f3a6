#pragma once

namespace vell {

// Points, sizes and rectangles in points, as Core Graphics has them. Which way y grows depends on the space
// a value lives in: the window server's global space has its origin at the top-left corner of the main
// display with y growing downwards; AppKit's screen space (see Platform/Screens) has it bottom-left.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// Sizes are never negative here, so the minimum edges are always the origin.
struct Rect {
    Point origin;
    Size size;

    constexpr double minX() const { return origin.x; }
    constexpr double minY() const { return origin.y; }
    constexpr double maxX() const { return origin.x + size.width; }
    constexpr double maxY() const { return origin.y + size.height; }
    constexpr double midX() const { return origin.x + size.width / 2; }
    constexpr double midY() const { return origin.y + size.height / 2; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }
    // No area: a width or a height of 0 or less.
    constexpr bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // Core Graphics containment: the maximum edges lie outside.
    constexpr bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    // The other rectangle lies wholly inside this one; shared edges count as inside.
    constexpr bool contains(const Rect& other) const {
        return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
    }

    // The two share an area; rectangles that only touch do not intersect.
    constexpr bool intersects(const Rect& other) const {
        return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
    }

    bool operator==(const Rect&) const = default;
};

constexpr Rect makeRect(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }

}  // namespace vell
