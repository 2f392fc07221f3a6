/*
 * Checks the questions asked about the pointer in the menu bar: whether it is in the bar, in the
 * notch, over an application menu, or over the estimated area of those menus. A test moves the
 * simulated pointer and then asks; points are in the window server's space, where y grows
 * downwards from the top. The application menu answer has three states, with an empty optional for
 * menus that cannot be determined, so the tests compare it with `false` and `std::nullopt`
 * explicitly. Other cases make the pointer, the bar height or a menu's frame unreadable and check
 * which answer is given.
 */
#include "Vell/Foundation/MenuBarHitTests.h"
#include "tests/Vell/Foundation/PlantedMenuFrame.h"
#include "tests/Vell/Foundation/ScreenGeometryFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using namespace MenuBarHitTests;
using test::ScreenGeometryTest;

// On the MacBook: a bar 37 points high, a notch from x 661 to 851 reaching 32 points down, Finder's menus from
// the left edge.
class MenuBarHitTest : public ScreenGeometryTest {
protected:
    Screen macBook = screenOf(builtIn);

    // The frame of one of Finder's menus as the accessibility interface reports it.
    Rect finderMenu(std::size_t index) { return sim::applicationMenus(*world.process(finder), *world.display(builtIn)).at(index).frame; }
    Point centreOf(const Rect& rect) { return {rect.midX(), rect.midY()}; }
    // Makes the frame attribute of one menu read as missing while the menu itself stays in the
    // list.
    void hideFrameOfMenu(std::size_t index) {
        world.plantAccessibilityAttribute(sim::AccessibilityElement::menuBarItem(finder, index), "AXFrame", std::nullopt);
    }
};

TEST_F(MenuBarHitTest, TheBandHoldsEveryEdgeAndTheNotchItsTopRow) {
    struct Case {
        Point pointer;  // the window server's space
        bool inBar;
        bool inNotch;
    };
    // The bar includes its far edges, x 1512 and y 37. The notch includes its left edge, 661, and
    // both y 0 and y 32, but not its right edge, 851.
    const Case cases[] = {
        {{0, 0}, true, false},         {{1512, 0}, true, false},      {{300, 37}, true, false},
        {{300, 37.5}, false, false},   {{-1, 10}, false, false},      {{300, 500}, false, false},
        {{700, 0}, true, true},        {{661, 32}, true, true},       {{700, 33}, true, false},
        {{660.5, 10}, true, false},    {{851, 10}, true, false},      {{700, 500}, false, false},
    };
    for (const Case& c : cases) {
        world.warpPointer(c.pointer);
        EXPECT_EQ(isMouseInsideMenuBar(macBook), c.inBar) << c.pointer.x << ", " << c.pointer.y;
        EXPECT_EQ(isMouseInsideNotch(macBook), c.inNotch) << c.pointer.x << ", " << c.pointer.y;
    }

    const Screen plain = screenOf(attachExternal());
    // The screen's left edge is added because pointer positions are global, not relative to a
    // screen.
    world.warpPointer({plain.frame.minX() + 200, 0});
    EXPECT_TRUE(isMouseInsideMenuBar(plain));
    EXPECT_FALSE(isMouseInsideNotch(plain)) << "a screen without a notch";
}

TEST_F(MenuBarHitTest, NothingIsInsideWhenThePointerOrTheBarCannotBeRead) {
    world.warpPointer({700, 0});
    // Three failures, one for each question below. The point itself is inside both the bar and the
    // notch, so a false answer can only come from the failed read.
    world.faults().arm({.call = "cursor.location", .times = 3});
    EXPECT_FALSE(isMouseInsideMenuBar(macBook));
    EXPECT_FALSE(isMouseInsideNotch(macBook));
    EXPECT_EQ(isMouseInsideApplicationMenu(macBook), false);

    // The height is cached, so without this the failing window list would not be consulted and the
    // old height would still answer.
    ScreenGeometry::invalidateMenuBarHeightCache();
    failMenuBarWindowLists(1);
    EXPECT_FALSE(isMouseInsideMenuBar(macBook)) << "no height";
}

TEST_F(MenuBarHitTest, TheApplicationMenusAreOnlyDecidedFromFramesThatCanBeRead) {
    const Rect file = finderMenu(1);
    const Point besideMenus{600, 10};  // in the band, right of Finder's menus, left of the notch

    world.warpPointer(centreOf(file));
    EXPECT_EQ(isMouseInsideApplicationMenu(macBook), true);
    EXPECT_EQ(applicationMenuItemFrame(centreOf(file)), file);
    world.warpPointer(besideMenus);
    EXPECT_EQ(isMouseInsideApplicationMenu(macBook), false) << "every frame lies in the band";
    EXPECT_EQ(applicationMenuItemFrame(besideMenus), std::nullopt);
    world.warpPointer({300, 500});
    EXPECT_EQ(isMouseInsideApplicationMenu(macBook), false) << "below the bar";

    // One unreadable frame is enough to leave the answer open, even with the pointer on another
    // menu whose frame can be read. The lookup of a single frame is less strict and still finds
    // that menu.
    hideFrameOfMenu(3);
    for (const Point pointer : {centreOf(file), besideMenus}) {
        world.warpPointer(pointer);
        EXPECT_EQ(isMouseInsideApplicationMenu(macBook), std::nullopt) << "an unreadable frame";
    }
    EXPECT_EQ(applicationMenuItemFrame(centreOf(file)), file) << "the unreadable frame is skipped";

    // As an accessory, Finder has no menu bar, so neither question has menus to look at.
    world.setActivationPolicy(finder, ActivationPolicy::accessory);
    EXPECT_EQ(isMouseInsideApplicationMenu(macBook), std::nullopt) << "no menu bar to ask";
    EXPECT_EQ(applicationMenuItemFrame(centreOf(file)), std::nullopt);
}

TEST_F(MenuBarHitTest, FramesOffTheScreensBandLeaveTheMenusUndetermined) {
    const Screen plain = screenOf(attachExternal());
    // The point is inside the external screen's own band, so the open answer comes from the menu
    // frames and not from the pointer's position.
    world.warpPointer({plain.frame.minX() + 20, 10});
    EXPECT_EQ(isMouseInsideApplicationMenu(plain), std::nullopt) << "Finder's menus are on the MacBook";
}

TEST_F(MenuBarHitTest, TheEstimateEndsAtTheNotch) {
    const Screen plain = screenOf(attachExternal());
    // Both screens get a menu frame 1000 points wide. On the MacBook the estimate is cut at the
    // notch, x 661; on the plain screen it runs the full 1000. The right and bottom edges are
    // excluded, so y 37 is outside here although the bar itself includes it.
    test::plantMenuFrame(builtIn, makeRect(0, 0, 1000, 37));
    test::plantMenuFrame(plain.displayID, makeRect(plain.frame.minX(), 0, 1000, 37));
    struct Case {
        const Screen* screen;
        Point pointer;
        bool inside;
    };
    const Case cases[] = {
        {&macBook, {0, 0}, true},     {&macBook, {660, 36}, true},  {&macBook, {661, 10}, false},
        {&macBook, {900, 10}, false}, {&macBook, {300, 37}, false}, {&plain, {plain.frame.minX() + 900, 10}, true},
        {&plain, {plain.frame.minX() + 1000, 10}, false},
    };
    for (const Case& c : cases) {
        world.warpPointer(c.pointer);
        EXPECT_EQ(isMouseInsideEstimatedApplicationMenu(*c.screen), c.inside) << c.pointer.x << ", " << c.pointer.y;
    }
}

}  // namespace
}  // namespace vell
