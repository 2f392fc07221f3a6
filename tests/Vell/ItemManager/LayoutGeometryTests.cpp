/*
 * Pins down the edge rules by which LayoutSolver relates frames and points to displays, with the
 * rectangles passed in as arguments. A display's right edge lies outside it, while the bounds for
 * counting frames are inclusive. An empty display list does not mean the same to each function, so
 * a caller cannot simply swap one for another.
 */
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

const std::vector<Rect> kGeometryOneDisplay = {makeRect(0, 0, 1512, 982)};
const std::vector<Rect> kGeometryTwoDisplays = {makeRect(0, 0, 1512, 982), makeRect(1512, 0, 1920, 1080)};

// The frames cover x 0 to 10, 10 to 20 and 25 to 35. A frame counts when it lies wholly within the
// bounds: up to 20 takes the first two, 10 to 35 the last two, and up to 9 not even the first.
TEST(LayoutGeometryTest, CountsFramesBetweenInclusiveBounds) {
    const std::vector<Rect> frames = {makeRect(0, 0, 10, 24), makeRect(10, 0, 10, 24), makeRect(25, 0, 10, 24)};
    struct Case {
        std::string name;
        std::optional<double> minX;
        double maxX;
        int count;
    };
    const std::vector<Case> cases = {
        {"no lower bound, a right edge equal to the upper x counts", std::nullopt, 20, 2},
        {"a left edge equal to the lower x counts", 10, 35, 2},
        {"nothing fits", std::nullopt, 9, 0},
        {"a lower bound right of every frame", 30, 100, 0},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(LayoutSolver::countFrames(frames, test.minX, test.maxX), test.count) << test.name;
    }
}

// One frame off the displays is enough for false: from -10000 the frame at -9000 is looked at and
// fails, from -100 only the one at 1400 remains. With no frames or no displays the answer is true.
TEST(LayoutGeometryTest, ItemsOnScreenLookOnlyFromTheirXRightwards) {
    const std::vector<Rect> frames = {makeRect(-9000, 0, 30, 24), makeRect(1400, 0, 30, 24)};
    EXPECT_TRUE(LayoutSolver::areItemsOnScreen(frames, kGeometryOneDisplay, -100)) << "left of fromX is not looked at";
    EXPECT_FALSE(LayoutSolver::areItemsOnScreen(frames, kGeometryOneDisplay, -10000));
    EXPECT_TRUE(LayoutSolver::areItemsOnScreen(frames, {}, -10000)) << "no displays known";
    EXPECT_TRUE(LayoutSolver::areItemsOnScreen({}, kGeometryOneDisplay, 0));
    EXPECT_FALSE(LayoutSolver::areItemsOnScreen({{makeRect(1512, 0, 30, 24)}}, kGeometryOneDisplay, 0))
        << "a display's right edge is outside it";
}

TEST(LayoutGeometryTest, PointsSpanDisplaysOnlyWhenTwoDifferentOnesHoldThem) {
    const std::vector<Point> split = {{100, 12}, {1600, 12}};
    const std::vector<Point> together = {{100, 12}, {200, 12}, {-50, 12}};
    EXPECT_TRUE(LayoutSolver::spansMultipleDisplays(split, kGeometryTwoDisplays));
    EXPECT_FALSE(LayoutSolver::spansMultipleDisplays(together, kGeometryTwoDisplays)) << "a point on no display is ignored";
    EXPECT_FALSE(LayoutSolver::spansMultipleDisplays(split, kGeometryOneDisplay)) << "one display never spans";
    EXPECT_FALSE(LayoutSolver::spansMultipleDisplays({{{100, 12}, {-5000, 12}}}, kGeometryOneDisplay));
    EXPECT_FALSE(LayoutSolver::spansMultipleDisplays({}, kGeometryTwoDisplays));
    // The displays cover x 0 to 1000 and 500 to 1500. The point at 700 lies in both and is given
    // to the first, so together with 100 it makes one display, but with 1200 two.
    const std::vector<Rect> overlapping = {makeRect(0, 0, 1000, 100), makeRect(500, 0, 1000, 100)};
    EXPECT_FALSE(LayoutSolver::spansMultipleDisplays({{{100, 12}, {700, 12}}}, overlapping))
        << "a point in two displays counts for the first";
    EXPECT_TRUE(LayoutSolver::spansMultipleDisplays({{{700, 12}, {1200, 12}}}, overlapping));
}

// The two answers are not opposites: a rectangle from -10 to 10 overlaps the display, so it is not
// off all displays, yet it is not on screen either. Without displays isOnScreen is false, where
// areItemsOnScreen says true.
TEST(LayoutGeometryTest, OffAllDisplaysAndOnScreen) {
    struct Case {
        std::string name;
        Rect rect;
        std::vector<Rect> displays;
        bool isOffAll;
        bool isOnScreen;
    };
    const std::vector<Case> cases = {
        {"inside", makeRect(10, 0, 20, 24), kGeometryOneDisplay, false, true},
        {"left edge off, the rest on", makeRect(-10, 0, 20, 24), kGeometryOneDisplay, false, false},
        {"touching the right edge only", makeRect(1512, 0, 20, 24), kGeometryOneDisplay, true, false},
        {"on the second display", makeRect(1600, 0, 20, 24), kGeometryTwoDisplays, false, true},
        {"no displays", makeRect(10, 0, 20, 24), {}, true, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(LayoutSolver::isOffAllDisplays(test.rect, test.displays), test.isOffAll) << test.name;
        EXPECT_EQ(LayoutSolver::isOnScreen(test.rect, test.displays), test.isOnScreen) << test.name;
    }
}

}  // namespace
}  // namespace vell::test
