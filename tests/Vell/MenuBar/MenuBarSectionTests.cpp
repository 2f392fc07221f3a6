/*
 * Drives showing, hiding and timed rehiding of the menu bar sections on a simulated desktop with
 * virtual time. A test changes settings, calls show(false) or hide() on a section, lets settle()
 * run pending work where needed and compares the three states, ordered visible, hidden,
 * always-hidden. Sections act together: showing one can show others, and a hide through the hidden
 * section hides all three and stops the always-hidden section's timer. The timer tests move the
 * clock by hand up to a deadline and then onto it, so the order of advance() and settle() matters.
 */
#include "tests/Vell/MenuBar/MenuBarFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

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

        // Switched off here so that the check after the hide can tell that hide() switches it back
        // on.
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
    // Two empty timestamps would compare equal below, so the first show must have left one. The
    // clock then moves by a second, which would make a renewed stamp differ.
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

TEST_F(SectionTest, AllowedHiddenItemsStayShownWhereThePointerAndTheActiveMenuBarMeetUnlessTheZelBarRuleHolds) {
    DisplayZelBarConfiguration configuration;
    configuration.alwaysShowHiddenItems = true;
    settings.displaySettings().setGlobalConfiguration(configuration);
    section(Name::alwaysHidden).show(false);
    section(Name::alwaysHidden).hide();
    EXPECT_EQ(states(), (States{kShow, kShow, kHide})) << "the always-hidden divider hides all the same";
    // The section counts as hidden although its entry in states() is kShow, so neither value can
    // be inferred from the other.
    EXPECT_TRUE(section(Name::hidden).isHidden());

    const DisplayID other = world.attachDisplay(plainDisplay());
    world.warpPointer({world.display(other)->frame.midX(), 400});
    // No show or hide follows the pointer's move, so the states are applied again by hand to take
    // in its new place.
    for (const auto& each : manager().sections()) each->applyDesiredState();
    EXPECT_EQ(states(), (States{kHide, kHide, kHide})) << "the pointer is not on the active menu bar's screen";

    // With the pointer back where hidden items may stay shown, useZelBar is the one thing left
    // that can hide them.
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
    // The timer runs out with the pointer in the menu bar and starts afresh. After the pointer has
    // left, the section must still be shown 19.999 s after the show and be hidden at 20 s.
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
    auto firstLook = startTask(loop, assembly->itemManager().isAnyItemMenuOpen());
    settle();
    const Rect frame = world.windows().find(world.statusItem(withMenu)->window)->bounds;
    world.click({frame.midX(), frame.midY()}, MouseButton::left, 1, {});
    settle();
    ASSERT_TRUE(world.openMenuItem());
    // Away from the menu bar, the pointer no longer holds the section open, which leaves the open
    // menu as the reason it stays shown.
    world.warpPointer({700, 500});
    time.advance(std::chrono::seconds(10));
    settle();
    EXPECT_FALSE(section(Name::alwaysHidden).isHidden()) << "an item's menu is open";
}

TEST_F(SectionTest, NoTimerRunsForTheFocusedApplicationStrategyOrWithoutAutomaticRehiding) {
    general.rehideStrategy.set(RehideStrategy::focusedApp);
    section(Name::hidden).show(false);
    EXPECT_FALSE(section(Name::hidden).hasRehideTimer());
    // A show of a section already shown changes nothing, so the section has to be hidden before
    // the next show can test the other setting.
    section(Name::hidden).hide();

    general.rehideStrategy.set(RehideStrategy::timed);
    general.autoRehide.set(false);
    section(Name::hidden).show(false);
    EXPECT_FALSE(section(Name::hidden).hasRehideTimer());
}

TEST_F(SectionTest, AHideStopsEverySectionsTimerSoAnEarlierShowsTimerCannotCutALaterShowShort) {
    general.rehideInterval.set(10);
    // This timer would fire at 10 s, but the hide at 6 s stops it. The second show, also at 6 s,
    // is due at 16 s: at 12 s the section must still be shown, and 4 s later it must be hidden.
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

}  // namespace
}  // namespace vell::test
