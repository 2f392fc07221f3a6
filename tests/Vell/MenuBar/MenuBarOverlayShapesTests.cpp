/*
 * Checks the geometry of the overlay's shape: how many outlines it has, where each one lies, and
 * which points are inside or outside. Every table row gives a screen, a configuration, the place
 * of the application menus and the item windows. The one test builds the path for the same menu
 * bar rectangle each time and measures it. The rows cover each shape kind, its fallback to a
 * simpler shape, and margins that make no sense.
 */
#include "Vell/MenuBar/Appearance/MenuBarOverlayShapes.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using Configuration = MenuBarAppearanceConfigurationV2;
constexpr MenuBarEndCap kRound = MenuBarEndCap::round;
constexpr MenuBarEndCap kSquare = MenuBarEndCap::square;

// A screen 1000 points wide whose menu bar the overlay's drawing rectangle covers: (0, 5, 1000, 24).
constexpr Rect kMenuBar = makeRect(0, 5, 1000, 24);

// With a height of 600 the top 24 points begin at y 576, where the areas beside the notch are
// placed.
Screen plainScreen() { return Screen{.displayID = 1, .frame = makeRect(0, 0, 1000, 600)}; }

// The notch takes x 440 to 560 of the top edge.
Screen notchedScreen() {
    Screen screen = plainScreen();
    screen.auxiliaryTopLeftArea = makeRect(0, 576, 440, 24);
    screen.auxiliaryTopRightArea = makeRect(560, 576, 440, 24);
    return screen;
}

WindowInfo itemWindow(double x, double width) { return WindowInfo{.bounds = makeRect(x, 0, width, 24)}; }

// The inset is turned off first and `change` runs last, so a row that wants the inset can turn it
// on again. An empty `change` is tested for because calling an empty std::function throws.
Configuration shaped(MenuBarShapeKind kind, const std::function<void(Configuration&)>& change = {}) {
    Configuration configuration = Configuration::defaultConfiguration();
    configuration.shapeKind = kind;
    configuration.isInset = false;
    if (change) change(configuration);
    return configuration;
}

// Covers the ends of every shape kind, so that a row still has the caps it asked for when its
// shape falls back to the full one.
void capsOf(Configuration& configuration, MenuBarEndCap cap) {
    configuration.fullShapeInfo = {cap, cap};
    configuration.splitShapeInfo = {{cap, cap}, {cap, cap}};
    configuration.notchShapeInfo = {{cap, cap}, {cap, cap}};
}

// Allows for rounding in each of the four numbers. A value that is not a number fails every
// comparison, so it is never near anything.
bool near(const Rect& a, const Rect& b) {
    const auto close = [](double x, double y) { return std::abs(x - y) < 1e-6; };
    return close(a.minX(), b.minX()) && close(a.minY(), b.minY()) && close(a.width(), b.width()) &&
           close(a.height(), b.height());
}

struct ShapeCase {
    std::string what;
    Screen screen;
    Configuration configuration;
    // Left empty when the place of the menus is not known, which is not the same as menus of no
    // width.
    std::optional<Rect> applicationMenus;
    std::vector<WindowInfo> itemWindows;
    // The bounds of each outline, left to right.
    std::vector<Rect> outlines;
    // Points chosen close to an edge or a corner tell a round end from a square one, which the
    // bounds alone cannot do.
    std::vector<Point> inside;
    std::vector<Point> outside;
};

void PrintTo(const ShapeCase& value, std::ostream* out) { *out << value.what; }

class OverlayShapeTableTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(OverlayShapeTableTest, GivesItsOutlinesWithTheirBoundsAndTheirInsides) {
    const ShapeCase& shape = GetParam();
    const MenuBarOverlayShapes shapes(shape.configuration, {shape.screen, shape.applicationMenus, shape.itemWindows});
    const NSBezierPath path = shapes.shapePath(kMenuBar);
    // Stops the test on a wrong count, because the loop below uses the index for both lists.
    ASSERT_EQ(path.outlines().size(), shape.outlines.size());
    for (std::size_t index = 0; index < shape.outlines.size(); ++index) {
        // Each outline is measured as a path of its own; the bounds of the whole path would cover
        // both parts and the gap between them.
        const Rect bounds = NSBezierPath::withOutlines({path.outlines()[index]}).bounds();
        EXPECT_PRED2(near, bounds, shape.outlines[index]) << "outline " << index << " is at " << bounds.minX() << ", "
                                                          << bounds.minY() << ", " << bounds.width() << " x "
                                                          << bounds.height();
    }
    for (const Point& point : shape.inside) EXPECT_TRUE(path.contains(point)) << point.x << ", " << point.y;
    for (const Point& point : shape.outside) EXPECT_FALSE(path.contains(point)) << point.x << ", " << point.y;
    // Margins of 1e300 or no number must not leak into the points, so each point is looked at and
    // not just the bounds.
    for (const auto& outline : path.outlines()) {
        for (const Point& point : outline) ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
    }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A full shape loses a point on each side, 1000 by 24 becoming 998 by 22. The corner point (2, 7)
// is about 14 from the centre of the end's half circle at (12, 17), outside its radius of 11. In
// the split row the menus end at 300, so the leading part runs to 320, less a point: 318 wide from
// x 1. The items begin at 800, so the trailing part starts at 793, plus a point: 794. With menus
// up to 850 the first part would reach 870, past 793, and one segment remains.
INSTANTIATE_TEST_SUITE_P(
    Shapes, OverlayShapeTableTest,
    ::testing::Values(
        ShapeCase{"NoShapeIsTheMenuBar", plainScreen(), shaped(MenuBarShapeKind::noShape), {}, {}, {kMenuBar},
                  {{0.5, 5.5}, {999.5, 28.5}}, {{500, 4.5}}},
        // A point in from the top, the bottom and each round end, with half circles of radius 11.
        ShapeCase{"FullRoundWithoutANotch", plainScreen(), shaped(MenuBarShapeKind::full), {}, {},
                  {makeRect(1, 6, 998, 22)}, {{500, 17}, {1.5, 17}, {998.5, 17}}, {{2, 7}, {998, 7}, {500, 5.5}, {500, 28.5}}},
        ShapeCase{"FullSquareWithoutANotch", plainScreen(),
                  shaped(MenuBarShapeKind::full, [](Configuration& c) { capsOf(c, kSquare); }), {}, {},
                  {makeRect(0, 6, 1000, 22)}, {{0.5, 6.5}, {999.5, 27.5}}, {{500, 5.5}}},
        // Inset on a notched screen, with no further point taken off.
        ShapeCase{"FullRoundInsetBesideANotch", notchedScreen(),
                  shaped(MenuBarShapeKind::full, [](Configuration& c) { c.isInset = true; }), {}, {},
                  {makeRect(3.5, 8.5, 993, 17)}, {{500, 17}}, {{500, 8}, {500, 26}, {3, 17}}},
        ShapeCase{"FullRoundWithMargins", plainScreen(),
                  shaped(MenuBarShapeKind::full, [](Configuration& c) {
                      // The margins come off in addition to the usual point: the left edge is at
                      // 10 + 1 = 11 and the width is 1000 - 30 - 2 = 968, ending at 979.
                      c.leftMargin = 10;
                      c.rightMargin = 20;
                  }),
                  {}, {}, {makeRect(11, 6, 968, 22)}, {{500, 17}}, {{10.5, 17}, {980, 17}}},
        ShapeCase{"SplitWithoutApplicationMenusIsOneSegment", plainScreen(), shaped(MenuBarShapeKind::split), {},
                  {itemWindow(800, 200)}, {makeRect(1, 6, 998, 22)}, {{500, 17}}, {}},
        ShapeCase{"SplitWithoutItemWindowsOnTheScreenIsOneSegment", plainScreen(), shaped(MenuBarShapeKind::split),
                  makeRect(0, 0, 300, 24), {itemWindow(1200, 200)}, {makeRect(1, 6, 998, 22)}, {{500, 17}}, {}},
        // The leading part reaches 20 points past the menus; the trailing part holds the items and 7 points more.
        ShapeCase{"SplitAroundTheMenusAndTheItems", plainScreen(), shaped(MenuBarShapeKind::split),
                  makeRect(0, 0, 300, 24), {itemWindow(800, 120), itemWindow(920, 80)},
                  {makeRect(1, 6, 318, 22), makeRect(794, 6, 205, 22)}, {{100, 17}, {900, 17}}, {{500, 17}}},
        ShapeCase{"SplitWhosePartsWouldMeetIsOneSegment", plainScreen(), shaped(MenuBarShapeKind::split),
                  makeRect(0, 0, 850, 24), {itemWindow(800, 200)}, {makeRect(1, 6, 998, 22)}, {{500, 17}}, {}},
        ShapeCase{"NotchWithoutANotchIsTheFullShape", plainScreen(), shaped(MenuBarShapeKind::notch), {}, {},
                  {makeRect(1, 6, 998, 22)}, {{500, 17}}, {}},
        ShapeCase{"NotchBesideTheNotch", notchedScreen(),
                  shaped(MenuBarShapeKind::notch, [](Configuration& c) {
                      capsOf(c, kSquare);
                      // The margin is kept on both sides of the notch: the left part ends at 440 -
                      // 10 = 430 and the right one starts at 560 + 10 = 570. The point at x 435
                      // lies beside the notch but within the margin, so it is outside.
                      c.notchMargin = 10;
                  }),
                  {}, {}, {makeRect(0, 5, 430, 24), makeRect(570, 5, 430, 24)}, {{200, 17}, {800, 17}},
                  {{500, 17}, {435, 17}}},
        // The margin leaves nothing of the parts: the full shape, inset once.
        ShapeCase{"NotchWithAMarginTooWideIsTheFullShape", notchedScreen(),
                  shaped(MenuBarShapeKind::notch, [](Configuration& c) {
                      c.notchMargin = 1e300;
                      // An inset takes 3.5 points off each side, so 1000 by 24 becomes 993 by 17.
                      // Insetting again on the way to the full shape would leave 986 by 10.
                      c.isInset = true;
                  }),
                  {}, {}, {makeRect(3.5, 8.5, 993, 17)}, {{500, 17}}, {}},
        ShapeCase{"MarginsThatAreNoLengthCountAsNone", plainScreen(),
                  shaped(MenuBarShapeKind::full, [](Configuration& c) {
                      // Both margins count as zero, so the result equals that of the plain full
                      // shape; a margin of -40 must not widen it beyond the bar.
                      c.leftMargin = kNaN;
                      c.rightMargin = -40;
                  }),
                  {}, {}, {makeRect(1, 6, 998, 22)}, {{500, 17}}, {}},
        ShapeCase{"AMarginWiderThanTheBarLeavesNoShape", plainScreen(),
                  shaped(MenuBarShapeKind::full, [](Configuration& c) { c.leftMargin = 1e300; }), {}, {}, {}, {},
                  {{500, 17}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.what; });

}  // namespace
}  // namespace vell
