/*
 * Checks the menu that opens on a secondary click in empty menu bar space, and the tooltips shown
 * for menu bar items. Both run on simulated time: a test moves or clicks the pointer, lets pending
 * work settle, then advances the clock to just before and just after a delay. The click tests read
 * which menus a driver was asked to show, and the log lines that explain a refusal. The tooltip
 * tests use a manager of their own, fed with a cache of two items, and look at the shared panel.
 */
#include "Platform/AppKit/MenuPresenter.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Kit/CustomTooltipPanel.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/Input/HIDEventManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Right clicks in the MacBook's menu bar, with a driver answering the application's menus as the person would.
class SecondaryClickTest : public MenuBarPointerTest {
protected:
    // The presenter holds a bare pointer to the driver, so the destructor takes it back in its
    // body, before the member is destroyed.
    SecondaryClickTest() { MenuPresenter::install(&menus); }
    ~SecondaryClickTest() override { MenuPresenter::install(nullptr); }

    void clickAt(Point location, MouseButton button = MouseButton::right, EventFlags modifiers = {}) {
        world.click(location, button, 1, modifiers);
        settle();
    }
    // Advancing the clock makes delayed work due, and settling lets it run before the test looks.
    void wait(Duration duration) {
        time.advance(duration);
        settle();
    }

    MenuDriver menus;
};

TEST_F(SecondaryClickTest, ARightClickInEmptySpaceOpensTheMenuATenthOfASecondLaterWhereItWas) {
    clickAt(kEmptyStretch);
    // Moves the pointer 30 points away during the wait, so that a menu placed at the pointer's
    // present position would be noticed.
    world.warpPointer({kEmptyStretch.x + 30, kEmptyStretch.y});
    wait(99ms);
    EXPECT_THAT(menus.shownMenus(), IsEmpty());
    wait(1ms);
    ASSERT_EQ(menus.shownMenus().size(), 1u);
    EXPECT_EQ(menus.shownAt().front(), kEmptyStretch) << "where the click was, not where the pointer went";
}

TEST_F(SecondaryClickTest, ANewerClickCancelsTheWaitingOpening) {
    clickAt(kEmptyStretch);
    wait(50ms);
    clickAt({kEmptyStretch.x + 20, kEmptyStretch.y});
    // The first opening was due at 100 ms and the second at 150 ms. Both times pass here, so a
    // single menu proves the first was cancelled.
    wait(1s);
    ASSERT_EQ(menus.shownMenus().size(), 1u);
    EXPECT_EQ(menus.shownAt().front(), Point(kEmptyStretch.x + 20, kEmptyStretch.y));
}

TEST_F(SecondaryClickTest, AnotherApplicationsMenuOrElementKeepsTheMenuClosedWithALine) {
    struct Case {
        const char* what;
        Rect window;
        WindowLevel level;
        const char* line;
    };
    // The pop-up starts at y 300, far from the bar, so its being open is reason enough. The second
    // window starts at the top edge and is 30 points high, so it covers part of the bar.
    const Case cases[] = {
        {"a pop-up menu of another application", makeRect(100, 300, 200, 200), windowLevels::popUpMenu,
         "DEBUG handleSecondaryContextMenu: suppressing, foreign pop-up menu is open"},
        {"another application's window over the bar", makeRect(500, 0, 200, 30), windowLevels::status,
         "DEBUG handleSecondaryContextMenu: suppressing, cursor over foreign UI element"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const sim::WindowNumber window = world.openWindow(owner, "Other", testCase.window, {.level = testCase.level});
        clickAt(kEmptyStretch);
        wait(100ms);
        EXPECT_THAT(menus.shownMenus(), IsEmpty());
        EXPECT_THAT(hidLines.sinceLastLook(), Contains(HasSubstr(testCase.line)));
        // Closed before the next round, or the open pop-up could still be the reason given there.
        world.closeWindow(window);
        settle();
    }
}

TEST_F(SecondaryClickTest, ABarWithoutItemWindowsIsToldEvenWithTheMenuSwitchedOff) {
    advanced.enableSecondaryContextMenu.set(false);
    // The fault has to last through every reading this click sets off, so it is armed for 1000
    // calls.
    world.faults().arm({.call = "windowServer.processMenuBarWindowList", .kind = sim::FaultKind::errorCode, .times = 1000});
    clickAt(kEmptyStretch);
    wait(100ms);
    // The line appears although the setting is off, so the look for items must not be put behind
    // the check of that setting.
    EXPECT_THAT(hidLines.sinceLastLook(),
                Contains(HasSubstr("DEBUG handleSecondaryContextMenu: suppressing, no menu bar items on-screen for "
                                   "active space")));
    EXPECT_THAT(menus.shownMenus(), IsEmpty());
}

TEST_F(SecondaryClickTest, AControlClickOpensTheMenuOnlyThroughShowOnClick) {
    clickAt(kEmptyStretch, MouseButton::left, EventFlags::control);
    wait(100ms);
    EXPECT_EQ(menus.shownMenus().size(), 1u);

    managers->settings().general().showOnClick.set(false);
    clickAt(kEmptyStretch, MouseButton::left, EventFlags::control);
    wait(100ms);
    // The driver's list keeps growing within a test, so a count still at 1 means the second click
    // opened nothing.
    EXPECT_EQ(menus.shownMenus().size(), 1u);
}

// The tooltips of a manager that may record the screen, decided as the pointer comes, on the shared panel.
class MenuBarTooltipTest : public MenuBarPointerTest {
protected:
    // The cache is filled before the window bounds are updated, because the bounds are taken from
    // it. An item missing from it would have no place to be hovered.
    MenuBarTooltipTest() {
        const std::vector<MenuBarItem> items = reading();
        ItemCache cache;
        cache.displayID = builtIn;
        cache.storage[MenuBarSectionName::visible] = {itemOf(items, windowOf(a).number), itemOf(items, windowOf(b).number)};
        manager.itemCache.set(std::move(cache));
        tooltips.start();
        tooltips.updateWindowBounds(manager.itemCache.get());
        advanced.showMenuBarTooltips.set(true);
    }
    // The panel is shared and outlives the test, so whatever it shows is hidden for the next one,
    // whoever owns it.
    ~MenuBarTooltipTest() override {
        tooltips.disable();
        CustomTooltipPanel::shared().hide(std::nullopt);
    }

    // The pointer moves first, then the manager is told to decide directly, and settling runs
    // whatever is due without any wait.
    void pointAt(Point location) {
        world.warpPointer(location);
        tooltips.updateMenuBarTooltip(*platform.screens().mainScreen());
        settle();
    }
    Point middleOf(sim::StatusItemID item) const { return {frameOf(item).midX(), frameOf(item).midY()}; }
    void wait(Duration duration) {
        time.advance(duration);
        settle();
    }
    // Declared before the panel, as members are built in this order.
    QApplication& application = offscreenApplication();  // the panel measures its text with the tooltip font
    CustomTooltipPanel& panel = CustomTooltipPanel::shared();

    WindowCapture windowCapture{platform.screenCapture()};
    ScreenCapture screenCapture{platform.screenCapture(), bridging, platform.workspace(), windowCapture};
    // Comes last because it is given pointers to the capture object and the panel, and so it is
    // also destroyed before the capture object.
    HIDEventManager tooltips{managers->hidEventManagerDependencies(&screenCapture, &panel)};
};

TEST_F(MenuBarTooltipTest, AnItemsNameShowsBelowItAfterTheDelay) {
    pointAt(middleOf(a));
    // The hovered window is noted at once, half a second before its tooltip shows.
    EXPECT_EQ(tooltips.tooltipHoveredWindowID(), windowOf(a).number);
    wait(499ms);
    EXPECT_FALSE(panel.isShown());
    wait(1ms);
    ASSERT_TRUE(panel.isShown());
    EXPECT_EQ(panel.text(), itemOf(reading(), windowOf(a).number).displayName(platform.workspace()));
    EXPECT_EQ(panel.currentOwner(), "menuBar");
    const Screen screen = *platform.screens().mainScreen();
    EXPECT_NEAR(panel.frame().midX(), frameOf(a).midX(), 0.5) << "centred under the item";
    // The item is measured from the top of the screen and the panel from the bottom, hence the
    // subtraction. On a screen 1000 points high, an item ending at 24 puts the panel's top at 1000
    // - 24 - 18 = 958.
    EXPECT_EQ(panel.frame().maxY(), screen.frame.height() - frameOf(a).maxY() - 18) << "18 points below its bottom edge";
}

TEST_F(MenuBarTooltipTest, MovingOnTheSameItemKeepsTheWaitAndAnotherItemRestartsIt) {
    pointAt(middleOf(a));
    wait(300ms);
    pointAt({middleOf(a).x + 1, middleOf(a).y});
    // 300 + 200 ms reach the 500 ms counted from the first hover. A wait restarted by the small
    // move would end at 800 ms.
    wait(200ms);
    EXPECT_TRUE(panel.isShown()) << "the wait was not restarted";
    pointAt(middleOf(b));
    EXPECT_FALSE(panel.isShown()) << "the old tooltip goes at once";
    EXPECT_EQ(tooltips.tooltipHoveredWindowID(), windowOf(b).number);
    // The second item gets the full delay of its own, though a tooltip was already on show.
    wait(499ms);
    EXPECT_FALSE(panel.isShown());
    wait(1ms);
    EXPECT_TRUE(panel.isShown());
}

TEST_F(MenuBarTooltipTest, OverTheOwnIconItIsTheApplicationsName) {
    advanced.tooltipDelay.set(0);
    pointAt(ownIcon());
    ASSERT_TRUE(panel.isShown()) << "no wait with a delay of 0";
    EXPECT_EQ(panel.text(), displayName());
}

TEST_F(MenuBarTooltipTest, LeavingTheItemOrTheBarOrAnyPressHidesIt) {
    advanced.tooltipDelay.set(0);
    pointAt(middleOf(a));
    ASSERT_TRUE(panel.isShown());
    pointAt(kEmptyStretch);
    EXPECT_FALSE(panel.isShown());
    // Forgetting the window matters as much as hiding the panel: the next hover on the same item
    // has to count as new.
    EXPECT_EQ(tooltips.tooltipHoveredWindowID(), std::nullopt);

    pointAt(middleOf(a));
    ASSERT_TRUE(panel.isShown());
    world.click({600, 500}, MouseButton::left, 1, {});  // seen by the application's own manager
    settle();
    EXPECT_FALSE(panel.isShown());
}

// A manager gone before its tooltip's task first ran: the task ends without touching it.
TEST_F(MenuBarTooltipTest, AManagerGoneBeforeItsTaskRunsLeavesNothingBehind) {
    auto shortLived = std::make_unique<HIDEventManager>(managers->hidEventManagerDependencies(&screenCapture, &panel));
    shortLived->start();
    shortLived->updateWindowBounds(manager.itemCache.get());
    world.warpPointer(middleOf(a));
    // Called directly, because pointAt would settle and let the task run while the manager still
    // exists.
    shortLived->updateMenuBarTooltip(*platform.screens().mainScreen());
    shortLived.reset();
    // Goes well past the tooltip delay, so a task still waiting would have shown itself.
    wait(1s);
    EXPECT_FALSE(panel.isShown());
}

TEST_F(MenuBarTooltipTest, SwitchedOffItNeitherShowsNorHidesWhatIsShown) {
    advanced.tooltipDelay.set(0);
    pointAt(middleOf(a));
    ASSERT_TRUE(panel.isShown());
    advanced.showMenuBarTooltips.set(false);
    pointAt(kEmptyStretch);
    EXPECT_TRUE(panel.isShown());
    pointAt(middleOf(b));
    // The pointer is on the second item, but the first is still noted: with the setting off, an
    // update changes neither the panel nor the hovered window.
    EXPECT_EQ(tooltips.tooltipHoveredWindowID(), windowOf(a).number);
}

}  // namespace
}  // namespace vell::test
