/*
 * Checks the conversion between window-server rectangles, measured from the top of the primary
 * screen, and AppKit ones, measured from its bottom, and then the screens read from a simulated
 * Mac. The fixture gives SimulatedScreens the same link as the simulated world, so a test changes
 * the world and reads the result through the screens. Reads show a change at once, while change
 * notices wait until the loop has run.
 */
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Simulated/Screens/SimulatedScreens.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

TEST(ScreenCoordinates, ConvertsBetweenTheTwoSpacesAndBack) {
    struct Case {
        Rect windowServer;
        Rect appKit;
    };
    const double primaryHeight = 982;
    for (const Case& conversion : {
             // The new y is the primary height less the rectangle's bottom edge: 982 - (0 + 37) =
             // 945. The same sum undoes itself, so each pair is checked in both directions.
             Case{makeRect(0, 0, 1512, 37), makeRect(0, 945, 1512, 37)},          // the menu bar
             Case{makeRect(0, 0, 1512, 982), makeRect(0, 0, 1512, 982)},          // the whole primary screen
             Case{makeRect(1512, 0, 1000, 800), makeRect(1512, 182, 1000, 800)},  // a screen beside it, tops aligned
             Case{makeRect(-1920, -100, 1920, 1080), makeRect(-1920, 2, 1920, 1080)},
         }) {
        EXPECT_EQ(windowServerToAppKit(conversion.windowServer, primaryHeight), conversion.appKit);
        EXPECT_EQ(appKitToWindowServer(conversion.appKit, primaryHeight), conversion.windowServer);
    }
    // A point has no height to subtract, so the top edge, y 0, becomes 982.
    EXPECT_EQ(windowServerToAppKit(Point{10, 0}, primaryHeight), (Point{10, 982}));
    EXPECT_EQ(appKitToWindowServer(windowServerToAppKit(Point{3, 4}, primaryHeight), primaryHeight), (Point{3, 4}));
}

class ScreensTest : public sim::test::SimulatedMacTest {
protected:
    SimulatedScreens screens{vell};
};

TEST_F(ScreensTest, DescribesTheNotchedScreenInAppKitsSpace) {
    const auto all = screens.screens();
    ASSERT_EQ(all.size(), 1u);
    const Screen& screen = all.front();
    EXPECT_EQ(screen.displayID, builtIn);
    EXPECT_EQ(screen.localizedName, "Built-in Retina Display");
    EXPECT_EQ(screen.frame, makeRect(0, 0, 1512, 982));
    EXPECT_EQ(screen.visibleFrame, makeRect(0, 0, 1512, 982 - 37));
    EXPECT_DOUBLE_EQ(screen.backingScaleFactor, 2);
    // The areas beside the notch are 32 high, so they start at 982 - 32 = 950. They leave 851 -
    // 661 = 190 between them.
    EXPECT_EQ(screen.auxiliaryTopLeftArea, makeRect(0, 950, 661, 32));
    EXPECT_EQ(screen.auxiliaryTopRightArea, makeRect(851, 950, 661, 32));
    EXPECT_DOUBLE_EQ(screen.safeAreaInsets.top, 32);
}

TEST_F(ScreensTest, ListsThePrimaryScreenFirstAndMainIsTheOneWithTheActiveMenuBar) {
    const sim::DisplayID left = world.attachDisplay([] {
        sim::DisplayDescription description = plainDisplay(1920);
        description.origin = Point{-1920, -100};
        return description;
    }());
    const auto all = screens.screens();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].displayID, builtIn);
    // The display's top is at -100 and it is 800 high, so its bottom is at 700 and its AppKit y is
    // 982 - 700 = 282.
    EXPECT_EQ(all[1].frame, makeRect(-1920, 982 - 700, 1920, 800));
    EXPECT_FALSE(all[1].auxiliaryTopLeftArea);
    EXPECT_DOUBLE_EQ(all[1].safeAreaInsets.top, 0);

    EXPECT_EQ(screens.mainScreen()->displayID, builtIn);
    world.setActiveMenuBarDisplay(left);
    EXPECT_EQ(screens.mainScreen()->displayID, left);
}

TEST_F(ScreensTest, PublishesChangesOfTheScreenConfigurationOnTheMainLoop) {
    int changes = 0;
    const Subscription subscription = screens.parameterChanges().sink([&](const ScreenParametersChange&) { ++changes; });
    const sim::DisplayID external = world.attachDisplay(plainDisplay());
    EXPECT_EQ(changes, 0) << "delivered on the loop, not from inside the world";
    settle();
    EXPECT_EQ(changes, 1);
    world.detachDisplay(external);
    settle();
    EXPECT_EQ(changes, 2);
    // The external display is already gone, so this removes the last one: the list is then empty
    // and there is no main screen.
    world.detachDisplay(builtIn);
    settle();
    EXPECT_TRUE(screens.screens().empty());
    EXPECT_FALSE(screens.mainScreen());
}

}  // namespace
}  // namespace vell
