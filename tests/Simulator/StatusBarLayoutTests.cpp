/*
 * Checks the placement of status items along a menu bar by running layOutRightToLeft over a table
 * of displays and item widths. Each case gives the left edge and visibility expected for the item
 * at the same index, so the three lists of a case must have equal length. Items fill the bar from
 * its right edge, and an item shows while some part of it lies right of the limit: the left edge
 * of a plain display, or the right edge of the notch.
 */
#include "Simulator/Model/StatusBarLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace vell::sim {
namespace {

Display plainDisplay() {
    Display display;
    display.frame = makeRect(0, 0, 1000, 800);
    display.menuBarHeight = 24;
    return display;
}

Display notchedDisplay() {
    Display display;
    display.frame = makeRect(0, 0, 1512, 982);
    display.menuBarHeight = 37;
    display.notch = Notch{190, 32};  // spans x 661 to 851
    return display;
}

struct LayoutCase {
    const char* name;
    Display display;
    std::vector<double> widths;
    std::vector<double> expectedMinX;
    std::vector<bool> expectedOnScreen;
    friend void PrintTo(const LayoutCase& layoutCase, std::ostream* out) { *out << layoutCase.name; }
};

class StatusBarLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The size check stops the test before the loop, which indexes the slots and the expected lists
// together.
TEST_P(StatusBarLayoutTest, PlacesItemsRightToLeftAndDecidesWhatShows) {
    const LayoutCase& layoutCase = GetParam();
    const auto slots = layOutRightToLeft(layoutCase.display, layoutCase.widths);
    ASSERT_EQ(slots.size(), layoutCase.widths.size());
    for (std::size_t index = 0; index < slots.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_DOUBLE_EQ(slots[index].frame.minX(), layoutCase.expectedMinX[index]);
        EXPECT_DOUBLE_EQ(slots[index].frame.width(), layoutCase.widths[index]);
        EXPECT_DOUBLE_EQ(slots[index].frame.minY(), layoutCase.display.frame.minY());
        EXPECT_DOUBLE_EQ(slots[index].frame.height(), layoutCase.display.menuBarHeight);
        EXPECT_EQ(slots[index].onScreen, layoutCase.expectedOnScreen[index]);
    }
}

// A running edge explains the numbers: 1000 - 30 = 970, then 970 - 40 = 930. Beside the notch,
// 1212 - 361 = 851 just fits, and the 1-point item ending at 851 is hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusBarLayoutTest,
    ::testing::Values(
        LayoutCase{"RightToLeftFromTheRightEdge", plainDisplay(), {30, 40, 50}, {970, 930, 880}, {true, true, true}},
        LayoutCase{"A10000PointItemPushesEverythingLeftOfItOffScreen", plainDisplay(), {30, 10000, 40, 20},
                   {970, -9030, -9070, -9090}, {true, true, false, false}},
        LayoutCase{"AnItemStraddlingTheLeftEdgeOfAPlainDisplayShows", plainDisplay(), {990, 30}, {10, -20},
                   {true, true}},
        LayoutCase{"ItemsThatDoNotFitBesideTheNotchAreHidden", notchedDisplay(), {300, 361, 1, 100},
                   {1212, 851, 850, 750}, {true, true, false, false}},
        LayoutCase{"TheDividerOnANotchedDisplayStillShowsItsRightPart", notchedDisplay(), {100, 10000, 30},
                   {1412, -8588, -8618}, {true, true, false}},
        LayoutCase{"ANotchedDisplayPlacedRightOfTheMainOne",
                   [] {
                       // The notch moves with the display: its right edge is 1000 + 851 = 1851,
                       // where 2512 - 661 puts the first item.
                       Display display = notchedDisplay();
                       display.frame.origin = {1000, 0};
                       return display;
                   }(),
                   {661, 1}, {1851, 1850}, {true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusBarLayout, NoItemsGiveNoSlots) { EXPECT_TRUE(layOutRightToLeft(plainDisplay(), {}).empty()); }

}  // namespace
}  // namespace vell::sim
