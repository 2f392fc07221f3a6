/*
 * Checks when a rectangle's centre is returned: a display must contain it, and the rectangle must
 * have both width and height.
 */
#include "Vell/Foundation/MouseHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vell {
namespace {

// Two displays side by side with a gap between them: [0, 100) and [150, 250), both 0 to 50 high.
const std::vector<Rect> kTwoDisplaysWithGap{{{0, 0}, {100, 50}}, {{150, 0}, {100, 50}}};

TEST(OnScreenCenterTest, TheCentreCountsOnlyWhenADisplayHoldsIt) {
    struct Case {
        const char* name;
        Rect rect;
        std::vector<Rect> displays;
        std::optional<Point> center;
    };
    // Bounds are half-open. A width of 20 from x 90 puts the centre at 100, just outside the first
    // display, while 20 from 10 gives 20, inside it. From -5 a width of 10 gives 0, which counts.
    // In the case across two displays 80 + 160 / 2 is 160, on the second one; in the gap 110 + 30
    // / 2 is 125, on neither.
    const Case cases[] = {
        {"inside the first display", {{10, 10}, {20, 10}}, kTwoDisplaysWithGap, Point{20, 15}},
        {"half on one display, centre on the other", {{80, 10}, {160, 10}}, kTwoDisplaysWithGap, Point{160, 15}},
        {"zero width with its origin on a display", {{10, 10}, {0, 10}}, kTwoDisplaysWithGap, std::nullopt},
        {"zero height", {{10, 10}, {10, 0}}, kTwoDisplaysWithGap, std::nullopt},
        {"centre in the gap", {{110, 10}, {30, 10}}, kTwoDisplaysWithGap, std::nullopt},
        {"beyond every display", {{400, 10}, {10, 10}}, kTwoDisplaysWithGap, std::nullopt},
        {"centre on the maximum x edge", {{90, 10}, {20, 10}}, kTwoDisplaysWithGap, std::nullopt},
        {"centre on the maximum y edge", {{10, 45}, {10, 10}}, kTwoDisplaysWithGap, std::nullopt},
        {"centre on the minimum edges", {{-5, -5}, {10, 10}}, kTwoDisplaysWithGap, Point{0, 0}},
        {"no displays", {{10, 10}, {20, 10}}, {}, std::nullopt},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(MouseHelpers::onScreenCenter(each.rect, each.displays), each.center) << each.name;
    }
}

}  // namespace
}  // namespace vell
