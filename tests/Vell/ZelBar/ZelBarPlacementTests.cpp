/*
 * Checks zelBarOrigin, which turns a chosen location and a set of measurements into the bar's
 * lower-left corner, with y growing upwards. The cases start from one MacBook layout and change
 * only the inputs they are about, so each expected point can be worked out by hand. The second
 * test covers a bar that cannot fit, where the limits at the two screen edges contradict each
 * other.
 */
#include "Vell/ZelBar/ZelBarPlacement.h"

#include <gtest/gtest.h>

#include <string>

namespace vell {
namespace {

// Listed by hand: a location added to the enum is covered by the wide-bar test only once it is
// added here too.
constexpr ZelBarLocation kEveryLocation[] = {ZelBarLocation::dynamic, ZelBarLocation::mousePointer,
                                             ZelBarLocation::zelIcon, ZelBarLocation::leftAligned,
                                             ZelBarLocation::rightAligned};

// The MacBook's screen with its 37-point menu bar and a bar 300 × 40, the pointer in the middle of the screen.
ZelBarPlacementInputs macBookPlacement() {
    // The shared y follows from these numbers: 982 − 37 − 1 − 40 = 904. With the icon's middle at
    // 1300, a 300-wide bar under it starts at 1300 − 150 = 1150.
    return {.panelSize = {300, 40},
            .pointer = Point{756, 491},
            .screenFrame = makeRect(0, 0, 1512, 982),
            .menuBarHeight = 37,
            .iconMidX = 1300};
}

TEST(ZelBarPlacementTest, EachLocationHangsTheBarOnePointBelowTheMenuBarAndKeepsItOnItsScreen) {
    // Takes the base layout by value and applies one change, so no case can affect another.
    const auto with = [](auto change) {
        ZelBarPlacementInputs inputs = macBookPlacement();
        change(inputs);
        return inputs;
    };
    // Aligned bars keep 24 points from the edge: 1512 − 300 − 24 = 1188. Centred ones are only
    // held on the screen: a pointer at 100 would give −50 and becomes 0, one at 1500 would give
    // 1350 and becomes 1212. An unknown icon puts the bar at that same right limit, without the
    // margin.
    const struct {
        std::string name;
        ZelBarLocation location;
        ZelBarPlacementInputs inputs;
        Point origin;
    } cases[] = {
        {"right aligned", ZelBarLocation::rightAligned, macBookPlacement(), {1188, 904}},
        {"left aligned", ZelBarLocation::leftAligned, macBookPlacement(), {24, 904}},
        {"pointer near the left edge", ZelBarLocation::mousePointer,
         with([](auto& inputs) { inputs.pointer = Point{100, 970}; }), {0, 904}},
        {"pointer near the right edge", ZelBarLocation::mousePointer,
         with([](auto& inputs) { inputs.pointer = Point{1500, 970}; }), {1212, 904}},
        {"no pointer: under the icon", ZelBarLocation::mousePointer,
         with([](auto& inputs) { inputs.pointer.reset(); }), {1150, 904}},
        {"under the icon", ZelBarLocation::zelIcon, macBookPlacement(), {1150, 904}},
        {"icon unknown", ZelBarLocation::zelIcon, with([](auto& inputs) { inputs.iconMidX.reset(); }), {1212, 904}},
        {"dynamic with the pointer in empty menu-bar space", ZelBarLocation::dynamic,
         with([](auto& inputs) { inputs.isPointerInEmptyMenuBarSpace = true; }), {606, 904}},
        {"dynamic elsewhere", ZelBarLocation::dynamic, macBookPlacement(), {1150, 904}},
        {"hotkey override: centred on the pointer", ZelBarLocation::rightAligned,
         with([](auto& inputs) { inputs.hotkeyLocationOverride = true; }), {606, 471}},
        {"hotkey override held on the screen", ZelBarLocation::rightAligned, with([](auto& inputs) {
             // Centring gives 10 − 150 = −140 and 10 − 20 = −10, and both are raised to 0.
             inputs.hotkeyLocationOverride = true;
             inputs.pointer = Point{10, 10};
         }), {0, 0}},
        {"hotkey override without a pointer", ZelBarLocation::leftAligned, with([](auto& inputs) {
             // Without a pointer the override has nothing to centre on, so the chosen location
             // applies as usual.
             inputs.hotkeyLocationOverride = true;
             inputs.pointer.reset();
         }), {24, 904}},
        // A second screen left of the main one: its own edges hold the bar.
        {"second screen, left aligned", ZelBarLocation::leftAligned,
         with([](auto& inputs) { inputs.screenFrame = makeRect(-1920, 0, 1920, 1080); }), {-1896, 1002}},
        {"second screen, right aligned", ZelBarLocation::rightAligned,
         with([](auto& inputs) { inputs.screenFrame = makeRect(-1920, 0, 1920, 1080); }), {-324, 1002}},
        {"second screen, pointer past its left edge", ZelBarLocation::mousePointer, with([](auto& inputs) {
             inputs.screenFrame = makeRect(-1920, 0, 1920, 1080);
             inputs.pointer = Point{-1900, 1070};
         }), {-1920, 1002}},
        {"second screen, icon on the main screen", ZelBarLocation::zelIcon,
         with([](auto& inputs) { inputs.screenFrame = makeRect(-1920, 0, 1920, 1080); }), {-300, 1002}},
        {"second screen, hotkey override", ZelBarLocation::zelIcon, with([](auto& inputs) {
             // Centring gives −160 and 1055. The right limit is 0 − 300 = −300 and the top limit
             // 1080 − 40 = 1040; the override is held by the screen's edge, not by the menu bar.
             inputs.screenFrame = makeRect(-1920, 0, 1920, 1080);
             inputs.hotkeyLocationOverride = true;
             inputs.pointer = Point{-10, 1075};
         }), {-300, 1040}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(zelBarOrigin(testCase.location, testCase.inputs), testCase.origin);
    }
}

TEST(ZelBarPlacementTest, ABarWiderThanTheScreenEndsAtItsRightEdgeUnlessThePointerHoldsIt) {
    ZelBarPlacementInputs inputs = macBookPlacement();
    inputs.panelSize = {1600, 40};
    // The right limit is 1512 − 1600 = −88, below the left limit of 0. It wins for every location,
    // even left aligned, so the bar's left part is off the screen.
    for (const ZelBarLocation location : kEveryLocation) {
        SCOPED_TRACE(std::string(caseName(location)));
        for (const bool inEmptySpace : {false, true}) {
            inputs.isPointerInEmptyMenuBarSpace = inEmptySpace;
            EXPECT_EQ(zelBarOrigin(location, inputs), (Point{-88, 904}));
        }
    }
    // Centring gives 756 − 800 = −44, and here the left limit wins over the right one.
    inputs.hotkeyLocationOverride = true;
    EXPECT_EQ(zelBarOrigin(ZelBarLocation::zelIcon, inputs).x, 0) << "held at the left edge instead";
}

}  // namespace
}  // namespace vell
