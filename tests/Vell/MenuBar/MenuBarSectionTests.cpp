#include "tests/Vell/MenuBar/MenuBarFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SectionTest : public MenuBarTest {};

TEST_F(SectionTest, AnInlineShowOfTheHiddenSectionLeavesTheAlwaysHiddenOneHiddenAndTheAlwaysHiddenShowsAll) {
    const struct {
        Name shown;
        States states;
    } cases[] = {
        {Name::visible, {kShow, kShow, kHide}},
        {Name::hidden, {kShow, kShow, kHide}},
        {Name::alwaysHidden, {kShow, kShow, kShow}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(rawValue(testCase.shown)));
        section(testCase.shown).show(false);
        settle();
        EXPECT_EQ(desiredStates(), testCase.states);
        EXPECT_EQ(states(), testCase.states);
        EXPECT_FALSE(manager().zelBarPanel().isPresented());
        EXPECT_TRUE(manager().isAnySectionShown());

        manager().showOnHoverAllowed.set(false);
        section(Name::hidden).hide();
        EXPECT_EQ(states(), (States{kHide, kHide, kHide}));
        EXPECT_FALSE(manager().isAnySectionShown());
        EXPECT_TRUE(manager().showOnHoverAllowed.get());
    }
}

TEST_F(SectionTest, AShowOfASectionNotHiddenChangesNothingNotEvenTheLastShow) {
    section(Name::hidden).show(false);
    const auto stamp = manager().lastShowTimestamp.get();
    ASSERT_TRUE(stamp);
    time.advance(std::chrono::seconds(1));
    section(Name::hidden).show(false);
    EXPECT_EQ(manager().lastShowTimestamp.get(), stamp);
}

TEST_F(SectionTest, AShowOfTheSwitchedOffAlwaysHiddenSectionOnlyStampsTheTime) {
    advanced.enableAlwaysHiddenSection.set(false);
    settle();
    ASSERT_FALSE(section(Name::alwaysHidden).isEnabled());
    section(Name::alwaysHidden).show(false);
    EXPECT_TRUE(manager().lastShowTimestamp.get());
    EXPECT_EQ(desiredStates(), (States{kHide, kHide, kHide}));
    EXPECT_FALSE(section(Name::alwaysHidden).hasRehideTimer());
}

TEST_F(SectionTest, WithTheZelBarTheItemsStayOffScreenAndTheBarShowsTheSectionWithTheHotkeyFlag) {
    useZelBarEverywhere();
    general.zelBarLocationOnHotkey.set(true);
    const struct {
        Name shown;
        Name inBar;
        bool byHotkey;
    } cases[] = {
        {Name::visible, Name::hidden, false},
        {Name::hidden, Name::hidden, true},
        {Name::alwaysHidden, Name::alwaysHidden, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(rawValue(testCase.shown)));
        ASSERT_TRUE(section(testCase.shown).isHidden());
        section(testCase.shown).show(testCase.byHotkey);
        EXPECT_EQ(desiredStates(), (States{kShow, kHide, kHide}));
        EXPECT_EQ(manager().zelBarPanel().currentSection(), testCase.inBar);
        EXPECT_EQ(manager().zelBarPanel().hotkeyLocationOverride(), testCase.byHotkey);
        EXPECT_TRUE(appState->navigationState().isZelBarPresented.get());
        EXPECT_FALSE(section(testCase.inBar).isHidden());
        EXPECT_TRUE(section(testCase.shown).hasRehideTimer());

        section(testCase.shown).hide();
        EXPECT_FALSE(manager().zelBarPanel().isPresented());
        EXPECT_FALSE(appState->navigationState().isZelBarPresented.get());
        EXPECT_TRUE(section(testCase.inBar).isHidden());
    }
}

TEST_F(SectionTest, ANotchedScreenSendsItemsThatDoNotFitRightOfTheNotchToTheZelBarAndKeepsTheMenus) {
    const Rect notch = *ScreenGeometry::frameOfNotch(*ScreenGeometry::screenWithActiveMenuBar());
    const double room = 1512 - (notch.maxX() + kNotchMargin);
    activateApplicationWithMenus();
    cacheItemWidths(room / 2, room / 2);
    EXPECT_EQ(section(Name::hidden).inlineSpaceCheck(*ScreenGeometry::screenWithActiveMenuBar()),
              InlineSpaceResult::fits);

    cacheItemWidths(room / 2, room / 2 + 1);
    section(Name::hidden).show(false);
    EXPECT_EQ(manager().zelBarPanel().currentSection(), Name::hidden);
    EXPECT_FALSE(manager().isHidingApplicationMenus.get());
    EXPECT_THAT(sectionLines.sinceLastLook(),
                ElementsAre("INFO Not enough space to show items inline, falling back to Vell Bar"));
}

TEST_F(SectionTest, AllowedHiddenItemsStayShownWhereThePointerAndTheActiveMenuBarMeetUnlessTheZelBarRuleHolds) {
    DisplayZelBarConfiguration configuration;
    configuration.alwaysShowHiddenItems = true;
    settings.displaySettings().setGlobalConfiguration(configuration);
    section(Name::alwaysHidden).show(false);
    section(Name::alwaysHidden).hide();
    EXPECT_EQ(states(), (States{kShow, kShow, kHide})) << "the always-hidden divider hides all the same";
    EXPECT_TRUE(section(Name::hidden).isHidden());

    const DisplayID other = world.attachDisplay(plainDisplay());
    world.warpPointer({world.display(other)->frame.midX(), 400});
    for (const auto& each : manager().sections()) each->applyDesiredState();
    EXPECT_EQ(states(), (States{kHide, kHide, kHide})) << "the pointer is not on the active menu bar's screen";

    world.warpPointer({700, 500});
    configuration.useZelBar = true;
    settings.displaySettings().setGlobalConfiguration(configuration);
    for (const auto& each : manager().sections()) each->applyDesiredState();
    EXPECT_EQ(states(), (States{kHide, kHide, kHide})) << "the Zel-bar rule holds";
}

// The rehide timer.

TEST_F(SectionTest, TheRehideTimerHidesAfterTheIntervalUnlessThePointerIsInTheMenuBarOrAnItemsMenuIsOpen) {
    general.rehideInterval.set(10);
    section(Name::hidden).show(false);
    time.advance(std::chrono::seconds(10) - std::chrono::milliseconds(1));
    settle();
    EXPECT_FALSE(section(Name::hidden).isHidden());
    time.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_TRUE(section(Name::hidden).isHidden());

    section(Name::hidden).show(false);
    world.warpPointer({700, 10});
    time.advance(std::chrono::seconds(10));
    settle();
    EXPECT_FALSE(section(Name::hidden).isHidden()) << "the pointer rests in the menu bar";
    world.warpPointer({700, 500});
    time.advance(std::chrono::seconds(10) - std::chrono::milliseconds(1));
    settle();
    EXPECT_FALSE(section(Name::hidden).isHidden()) << "a full interval from the restart";
    time.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_TRUE(section(Name::hidden).isHidden());

    const sim::Pid mail = launch("com.example.mail");
    const sim::StatusItemID withMenu = world.createStatusItem(mail, {.autosaveName = "mail", .menu = {"Open"}});
    section(Name::alwaysHidden).show(false);
    settle();
    cacheItemOf(mail);
    // Menus already open when the check first looks count as old; this one opens after that.
    auto firstLook = startTask(loop, appState->itemManager().isAnyItemMenuOpen());
    settle();
    const Rect frame = world.windows().find(world.statusItem(withMenu)->window)->bounds;
    world.click({frame.midX(), frame.midY()}, MouseButton::left, 1, {});
    settle();
    ASSERT_TRUE(world.openMenuItem());
    world.warpPointer({700, 500});
    time.advance(std::chrono::seconds(10));
    settle();
    EXPECT_FALSE(section(Name::alwaysHidden).isHidden()) << "an item's menu is open";
}

TEST_F(SectionTest, NoTimerRunsForTheFocusedApplicationStrategyOrWithoutAutomaticRehiding) {
    general.rehideStrategy.set(RehideStrategy::focusedApp);
    section(Name::hidden).show(false);
    EXPECT_FALSE(section(Name::hidden).hasRehideTimer());
    section(Name::hidden).hide();

    general.rehideStrategy.set(RehideStrategy::timed);
    general.autoRehide.set(false);
    section(Name::hidden).show(false);
    EXPECT_FALSE(section(Name::hidden).hasRehideTimer());
}

TEST_F(SectionTest, AHideStopsEverySectionsTimerSoAnEarlierShowsTimerCannotCutALaterShowShort) {
    general.rehideInterval.set(10);
    section(Name::alwaysHidden).show(false);
    time.advance(std::chrono::seconds(6));
    section(Name::hidden).hide();
    EXPECT_FALSE(section(Name::alwaysHidden).hasRehideTimer());

    section(Name::hidden).show(false);
    time.advance(std::chrono::seconds(6));
    settle();
    EXPECT_FALSE(section(Name::hidden).isHidden()) << "the first show's timer would have fired by now";
    time.advance(std::chrono::seconds(4));
    settle();
    EXPECT_TRUE(section(Name::hidden).isHidden());
}

TEST_F(SectionTest, ThePointerByTheZelBarHoldsTheTimerOnlyWhileTheBarIsShown) {
    useZelBarEverywhere();
    general.rehideInterval.set(10);
    section(Name::hidden).show(false);
    const Rect bar = manager().zelBarPanel().frame();
    const double primaryHeight = 982;
    // 14 points below the bar, in the window server's space.
    world.warpPointer({bar.midX(), primaryHeight - bar.minY() + 14});
    time.advance(std::chrono::seconds(10));
    settle();
    EXPECT_FALSE(section(Name::hidden).isHidden()) << "within 15 points of the shown bar";
    EXPECT_TRUE(section(Name::hidden).isMouseInsideMenuBar());

    manager().zelBarPanel().close();
    EXPECT_FALSE(section(Name::hidden).isMouseInsideMenuBar()) << "a closed bar's frame counts no more";
}

}  // namespace
}  // namespace vell::test
