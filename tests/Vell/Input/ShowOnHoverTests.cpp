/*
 * Moves, warps and scrolls a simulated pointer around the menu bar and checks when the hidden
 * section shows and hides. Time is virtual and passes when a test advances it, so a delay can be
 * checked to the millisecond. A move leaves a show or hide pending in the event manager; a later
 * move can withdraw it, otherwise it takes effect when its delay runs out. Switching hover on
 * starts a re-arm that looks at the pointer without a move, and a click in empty space suspends
 * hover until the next hide.
 */
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/ZelBar/ZelBar.h"
#include "tests/Vell/Input/HIDEventManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

// Hover and scrolling over the MacBook's menu bar, with the manager set up as the application sets it up. The
// pointer rests far below the bar until a test moves it.
class ShowOnHoverTest : public MenuBarPointerTest {
protected:
    ShowOnHoverTest() {
        world.warpPointer(kFarBelow);
        settle();
    }

    // The person moves the pointer there, in a fresh time slot of the move throttle.
    void moveTo(Point location) {
        // Time passes before the move because a move within a thirtieth of a second (about 33 ms)
        // of the last look is skipped. These 40 ms also count towards a delay already pending, so
        // sums of waits have to include them.
        time.advance(40ms);
        world.moveMouse(location);
        settle();
    }
    void wait(Duration duration) {
        time.advance(duration);
        settle();
    }
    void turnHoverOn() {
        general.showOnHover.set(true);
        settle();
    }
    MenuBarSection& hidden() const { return *managers->menuBarManager()->section(MenuBarSectionName::hidden); }
    MenuBarManager& bar() const { return *managers->menuBarManager(); }

    GeneralSettings& general = managers->settings().general();
    // Both points lie past y = 117, more than 80 points below the 37-point bar, so a re-arm that
    // finds the pointer there stops at its first look.
    static constexpr Point kFarBelow{600, 600};
    static constexpr Point kBelowBar{600, 200};
};

TEST_F(ShowOnHoverTest, RestingInEmptySpaceForTheDelayShows) {
    turnHoverOn();
    moveTo(kEmptyStretch);
    wait(100ms);
    // Counted from the first move in, 100 ms, the 40 ms inside moveTo and 50 ms make 190 ms, still
    // short of the 200 ms delay; the last wait reaches 240 ms. Had this move restarted the delay,
    // it would run until 340 ms and the final check would fail.
    moveTo({kEmptyStretch.x + 5, kEmptyStretch.y});
    wait(50ms);
    EXPECT_TRUE(hidden().isHidden()) << "re-entry does not restart the delay, which has not run out";
    wait(50ms);
    EXPECT_FALSE(hidden().isHidden()) << "0.2 s after the pointer first came";
}

TEST_F(ShowOnHoverTest, LeavingBeforeTheDelayWithdrawsTheShow) {
    turnHoverOn();
    moveTo(kEmptyStretch);
    wait(60ms);
    moveTo(kBelowBar);
    EXPECT_EQ(hid.pendingHoverAction(), std::nullopt);
    wait(1s);
    EXPECT_TRUE(hidden().isHidden());
}

TEST_F(ShowOnHoverTest, LeavingTheBarHidesAfterTheDelayUnlessThePointerComesBack) {
    turnHoverOn();
    moveTo(kEmptyStretch);
    wait(200ms);
    ASSERT_FALSE(hidden().isHidden());

    moveTo(kBelowBar);
    EXPECT_EQ(hid.pendingHoverAction(), HIDEventManager::HoverAction::hide);
    wait(100ms);
    // The pointer is back 140 ms after it left (100 waited, 40 in moveTo), before the 200 ms hide
    // delay is over.
    moveTo(kEmptyStretch);
    EXPECT_EQ(hid.pendingHoverAction(), std::nullopt) << "back inside: the hide is withdrawn";
    wait(1s);
    EXPECT_FALSE(hidden().isHidden());

    moveTo(kBelowBar);
    wait(200ms);
    EXPECT_TRUE(hidden().isHidden());
}

TEST_F(ShowOnHoverTest, OnADisplayUsingTheZelBarTheHideWaitsTheRehideInterval) {
    DisplaySettingsManager& displays = managers->settings().displaySettings();
    DisplayZelBarConfiguration everyDisplay = displays.globalConfiguration();
    everyDisplay.useZelBar = true;
    displays.setGlobalConfiguration(everyDisplay);
    turnHoverOn();
    hidden().show(false);
    settle();
    // moveTo spends its 40 ms before moving, so the waits below count from the move itself: shown
    // after 14 s, hidden after 15 s, where the ordinary delay would have ended after 0.2 s.
    moveTo(kBelowBar);
    wait(14s);
    EXPECT_FALSE(hidden().isHidden());
    wait(1s);
    EXPECT_TRUE(hidden().isHidden());
}

// The closed Zel bar keeps its frame; only a presented bar holds the section open.
TEST_F(ShowOnHoverTest, OnlyAPresentedZelBarKeepsTheSectionFromHiding) {
    turnHoverOn();
    const Screen screen = *platform.screens().mainScreen();
    // Shown once to give the panel a frame, then closed. The section is shown separately
    // afterwards, so nothing but the leftover frame could hold it open.
    bar().zelBarPanel().show(MenuBarSectionName::hidden, screen, false);
    const Rect frame = bar().zelBarPanel().frame();
    bar().zelBarPanel().close();
    hidden().show(false);
    settle();
    // Just below the bar's frame in AppKit's space, within the 15-point margin.
    moveTo({frame.midX(), screen.frame.maxY() - frame.minY() + 10});
    wait(200ms);
    EXPECT_TRUE(hidden().isHidden());
}

TEST_F(ShowOnHoverTest, AClickInEmptySpaceKeepsHoverFromHidingWhatItShowed) {
    turnHoverOn();
    world.click(kEmptyStretch, MouseButton::left, 1, {});
    settle();
    EXPECT_FALSE(bar().showOnHoverAllowed.get());
    ASSERT_FALSE(hidden().isHidden());
    moveTo(kBelowBar);
    wait(1s);
    EXPECT_FALSE(hidden().isHidden()) << "hover neither shows nor hides";

    hidden().hide();
    // There is no settle before this check: the flag is back as soon as hide returns.
    EXPECT_TRUE(bar().showOnHoverAllowed.get()) << "the next hide re-arms hover";
}

TEST_F(ShowOnHoverTest, AClickOnAnItemLeavesHoverAllowedWhileEverySectionIsHidden) {
    turnHoverOn();
    world.click({frameOf(a).midX(), frameOf(a).midY()}, MouseButton::left, 1, {});
    settle();
    EXPECT_TRUE(bar().showOnHoverAllowed.get());
}

TEST_F(ShowOnHoverTest, SwitchingHoverOnDecidesWithoutAMove) {
    world.warpPointer(kEmptyStretch);
    turnHoverOn();
    EXPECT_TRUE(hid.isHoverRearmRunning());
    // The first look comes after 50 ms and starts the 200 ms delay, 250 ms in all. At 249 ms the
    // section is still hidden, and the next millisecond shows it.
    wait(50ms + 199ms);
    EXPECT_TRUE(hidden().isHidden());
    wait(1ms);
    EXPECT_FALSE(hidden().isHidden());
    EXPECT_FALSE(hid.isHoverRearmRunning());
}

TEST_F(ShowOnHoverTest, TheReArmEndsAtItsFirstLookForAPointerFarBelowTheBar) {
    world.warpPointer({600, 37 + 81});
    turnHoverOn();
    wait(50ms);
    EXPECT_FALSE(hid.isHoverRearmRunning());
    world.warpPointer({600, 37 + 80});
    // Hover is still on from above; switching it off first gives turnHoverOn a real change, which
    // is what starts another re-arm.
    general.showOnHover.set(false);
    turnHoverOn();
    wait(50ms);
    EXPECT_TRUE(hid.isHoverRearmRunning()) << "within 80 points it looks again";
    wait(12 * 200ms);
    EXPECT_FALSE(hid.isHoverRearmRunning()) << "twelve looks at most";
}

// The bar's bottom edge is still the bar; half a point below it is not.
TEST_F(ShowOnHoverTest, MovesTooSoonOrTooShortAreNotLookedAt) {
    turnHoverOn();
    moveTo({600, 37});
    ASSERT_EQ(hid.pendingHoverAction(), HIDEventManager::HoverAction::show);
    // The move 10 ms after the last look is dropped and does not become the point that later moves
    // are measured from. So the next one, at y = 37.5, is half a point from 37; measured from y =
    // 200 it would be 162.5 points away, would be looked at and would withdraw the show.
    time.advance(10ms);
    world.moveMouse(kBelowBar);
    settle();
    EXPECT_EQ(hid.pendingHoverAction(), HIDEventManager::HoverAction::show) << "within a thirtieth of a second";
    moveTo({600, 37.5});
    EXPECT_EQ(hid.pendingHoverAction(), HIDEventManager::HoverAction::show) << "half a point from the last look";
    moveTo(kBelowBar);
    EXPECT_EQ(hid.pendingHoverAction(), std::nullopt);
}

TEST_F(ShowOnHoverTest, SettingsChangesWhileDisabledAreNotActedOn) {
    hid.disable();
    general.showOnHover.set(true);
    settle();
    EXPECT_FALSE(hid.isHoverRearmRunning());
    hid.enable();
}

// Each scroll is judged by the average of its point deltas, fractions and all, against 5 and -5, from the section
// hidden or shown; whole lines would cut 5.1 to 5 and 10.2 to 10.
TEST_F(ShowOnHoverTest, ScrollingPastFivePointsOnAverageShowsOrHides) {
    struct Case {
        bool hiddenBefore;
        double deltaX;
        double deltaY;
        bool hiddenAfter;
    };
    world.warpPointer(kEmptyStretch);
    // Near the limit, 5.1 and 4.9 average exactly 5 and do nothing, while 5.2 and 4.9 average 5.05
    // and show. Opposite deltas of 10 and -10 cancel to 0. The sign sets the direction, so 5.1 on
    // a shown section and -5.1 on a hidden one change nothing.
    const Case cases[] = {
        {true, 6, 6, false},       {true, 5, 5, true},         {true, 5.1, 5.1, false},    {true, 5.1, 4.9, true},
        {true, 5.2, 4.9, false},   {true, 0.3, 10.2, false},   {true, 0.3, 9.6, true},     {true, 4.99, 5, true},
        {false, -12, 0, true},     {false, -5, -5, false},     {false, -5.05, -5.05, true}, {false, -4.95, -5.05, false},
        {false, -0.2, -9.9, true}, {false, 10, -10, false},    {false, 5.1, 5.1, false},   {true, -5.1, -5.1, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testing::Message() << (testCase.hiddenBefore ? "hidden, " : "shown, ") << testCase.deltaX << ", "
                                        << testCase.deltaY);
        testCase.hiddenBefore ? hidden().hide() : hidden().show(false);
        settle();
        ASSERT_EQ(hidden().isHidden(), testCase.hiddenBefore);
        world.scroll(testCase.deltaX, testCase.deltaY);
        settle();
        EXPECT_EQ(hidden().isHidden(), testCase.hiddenAfter);
    }
}

TEST_F(ShowOnHoverTest, ScrollingCountsOnTheOwnIconButNotOnAnotherApplicationsItem) {
    // Both scrolls average 10, well past the limit of 5, so the pointer's place alone decides.
    world.warpPointer({frameOf(a).midX(), frameOf(a).midY()});
    world.scroll(10, 10);
    settle();
    EXPECT_TRUE(hidden().isHidden());
    world.warpPointer(ownIcon());
    world.scroll(10, 10);
    settle();
    EXPECT_FALSE(hidden().isHidden());
}

}  // namespace
}  // namespace vell::test
