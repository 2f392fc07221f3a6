/*
 * Shows and hides menu-bar sections through the application state and checks where the items end
 * up: inline in the menu bar, inline with the application menus hidden, or in the Zel bar. The
 * choice depends on the settings, the widths cached for the items, the notch and whether the Space
 * is full screen. The tests read it from the control items' states, the bar's current section, the
 * navigation state and the log. Hiding the menus also brings Vell to the front, so the last tests
 * follow the activations and the activation policy until the menus return.
 */
#include "tests/Vell/App/Support/ControlItemAppFixture.h"
#include "tests/Vell/MenuBar/ApplicationMenusFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;

// The sections and the menu-bar manager of the application state on the MacBook, set up as the application sets
// them up: the search panel and the Zel bar have the state as their host, and the state answers the manager's
// activations.
class AppStateMenuBarTest : public MenuBarTestOn<ControlItemAppTest> {};
using AppStateApplicationMenusTest = ApplicationMenusTestOn<ControlItemAppTest>;

// The set-up hands the search panel its host: the panel shows and closes, and the navigation state follows.
TEST_F(AppStateMenuBarTest, TheSetUpLetsTheSearchPanelShowAndClose) {
    manager().searchPanel().show(std::nullopt);
    EXPECT_TRUE(appState->navigationState().isSearchPresented.get());
    manager().searchPanel().close();
    EXPECT_FALSE(appState->navigationState().isSearchPresented.get());
}

TEST_F(AppStateMenuBarTest, WithTheZelBarTheItemsStayOffScreenAndTheBarShowsTheSectionWithTheHotkeyFlag) {
    useZelBarEverywhere();
    general.zelBarLocationOnHotkey.set(true);
    // Asking for the visible section puts the hidden one in the bar; the other two sections appear
    // as themselves. The flag passed to show() must reach the bar as its location override.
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
        // Each round depends on the hide() at the end of the round before.
        ASSERT_TRUE(section(testCase.shown).isHidden());
        section(testCase.shown).show(testCase.byHotkey);
        // The control items keep the states of a collapsed menu bar, because the section is shown
        // in the bar and not inline.
        EXPECT_EQ(desiredStates(), (States{kShow, kHide, kHide}));
        EXPECT_EQ(manager().zelBarPanel().currentSection(), testCase.inBar);
        EXPECT_EQ(manager().zelBarPanel().hotkeyLocationOverride(), testCase.byHotkey);
        EXPECT_TRUE(appState->navigationState().isZelBarPresented.get());
        EXPECT_FALSE(section(testCase.inBar).isHidden());
        // The timer belongs to the section that was asked for, even where the bar shows another:
        // in the first case visible has the timer while hidden is in the bar.
        EXPECT_TRUE(section(testCase.shown).hasRehideTimer());

        section(testCase.shown).hide();
        EXPECT_FALSE(manager().zelBarPanel().isPresented());
        EXPECT_FALSE(appState->navigationState().isZelBarPresented.get());
        EXPECT_TRUE(section(testCase.inBar).isHidden());
    }
}

TEST_F(AppStateMenuBarTest, ANotchedScreenSendsItemsThatDoNotFitRightOfTheNotchToTheZelBarAndKeepsTheMenus) {
    const Rect notch = *ScreenGeometry::frameOfNotch(*ScreenGeometry::screenWithActiveMenuBar());
    // The width left for items runs from the notch's right edge plus its margin to x = 1512.
    const double room = 1512 - (notch.maxX() + kNotchMargin);
    activateApplicationWithMenus();
    // Two widths of half the room fill it exactly, which still fits. One point more, in the second
    // call below, is too much and sends the section to the bar.
    cacheItemWidths(room / 2, room / 2);
    EXPECT_EQ(section(Name::hidden).inlineSpaceCheck(*ScreenGeometry::screenWithActiveMenuBar()),
              InlineSpaceResult::fits);

    cacheItemWidths(room / 2, room / 2 + 1);
    section(Name::hidden).show(false);
    EXPECT_EQ(manager().zelBarPanel().currentSection(), Name::hidden);
    // The menus are not hidden to gain space here.
    EXPECT_FALSE(manager().isHidingApplicationMenus.get());
    EXPECT_THAT(sectionLines.sinceLastLook(),
                ElementsAre("INFO Not enough space to show items inline, falling back to Vell Bar"));
}

TEST_F(AppStateMenuBarTest, ThePointerByTheZelBarHoldsTheTimerOnlyWhileTheBarIsShown) {
    useZelBarEverywhere();
    general.rehideInterval.set(10);
    section(Name::hidden).show(false);
    const Rect bar = manager().zelBarPanel().frame();
    // AppKit measures y upwards from the bottom of the primary screen and the window server
    // downwards from its top, so y is flipped with this height. A bar with its lower edge at 900
    // would have it at 982 - 900 = 82 there, and the pointer would go to 96.
    const double primaryHeight = 982;
    // 14 points below the bar, in the window server's space.
    world.warpPointer({bar.midX(), primaryHeight - bar.minY() + 14});
    // The rehide interval is also ten seconds, so the timer comes due here and just the pointer's
    // position keeps the section shown.
    time.advance(std::chrono::seconds(10));
    settle();
    EXPECT_FALSE(section(Name::hidden).isHidden()) << "within 15 points of the shown bar";
    EXPECT_TRUE(section(Name::hidden).isMouseInsideMenuBar());

    // The pointer stays where it was, so the changed answer is due to the closing alone.
    manager().zelBarPanel().close();
    EXPECT_FALSE(section(Name::hidden).isMouseInsideMenuBar()) << "a closed bar's frame counts no more";
}

TEST_F(AppStateApplicationMenusTest, ItemsThatFitOnlyWithoutTheMenusHideThemAndShowInline) {
    // With these widths the items fit once the menus are out of the way, but not beside them.
    cacheItemWidths(300, 500);
    section(Name::hidden).show(false);
    EXPECT_THAT(sectionLines.sinceLastLook(), ElementsAre("INFO Showing items inline by hiding the application menus"));
    EXPECT_THAT(managerLines.sinceLastLook(), ElementsAre("INFO Hiding application menus"));
    EXPECT_EQ(states(), (States{kShow, kShow, kHide}));
    EXPECT_TRUE(manager().isHidingApplicationMenus.get());
    // The hiding was the manager's own doing, so it must not be recorded as a manual one.
    EXPECT_FALSE(manager().isManuallyHidingApplicationMenus.get());
    letActivationsRun();
    EXPECT_TRUE(isVellActive());

    // Hiding the sections shows the menus again at the re-evaluation that follows.
    section(Name::hidden).hide();
    manager().updateApplicationMenusVisibility();
    EXPECT_THAT(managerLines.sinceLastLook(), ElementsAre("INFO Showing application menus"));
    EXPECT_FALSE(manager().isHidingApplicationMenus.get());
    EXPECT_EQ(world.frontmost(), mail);
    EXPECT_EQ(vellPolicy(), ActivationPolicy::accessory);
}

TEST_F(AppStateApplicationMenusTest, OnAFullScreenSpaceTheSameCaseLogsBothLinesAndUsesTheZelBar) {
    // These are the widths of the test before, so the full-screen Space is what changes the
    // outcome.
    cacheItemWidths(300, 500);
    // The Space is set on the state directly; the simulated Mac does not switch.
    appState->activeSpace.set(SpaceInfo{.spaceID = 9, .isFullscreen = true});
    section(Name::hidden).show(false);
    EXPECT_THAT(sectionLines.sinceLastLook(),
                ElementsAre("INFO Fullscreen space active; falling back to Vell Bar instead of hiding application menus",
                            "INFO Not enough space to show items inline, falling back to Vell Bar"));
    EXPECT_EQ(manager().zelBarPanel().currentSection(), Name::hidden);
    EXPECT_FALSE(manager().isHidingApplicationMenus.get());
}

TEST_F(AppStateApplicationMenusTest, AHideActivatesNowAnd25msLaterWithThePolicyWorkedOutAgain) {
    // Vell becomes an accessory in one case alone: the Dock icon is to be hidden and the hiding is
    // automatic. A manual hiding uses the regular policy whatever the setting says.
    const struct {
        std::string name;
        bool dockIconHidden;
        bool isManual;
        ActivationPolicy first;
        ActivationPolicy second;
    } cases[] = {
        {"automatic, Dock icon kept", false, false, ActivationPolicy::regular, ActivationPolicy::regular},
        {"manual, Dock icon kept", false, true, ActivationPolicy::regular, ActivationPolicy::regular},
        {"automatic, Dock icon hidden", true, false, ActivationPolicy::accessory, ActivationPolicy::accessory},
        {"manual, Dock icon hidden", true, true, ActivationPolicy::regular, ActivationPolicy::regular},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        general.hideDockIconWhenToggling.set(testCase.dockIconHidden);
        settle();  // the manager hears of the setting before the hiding
        manager().hideApplicationMenus(testCase.isManual);
        settle();
        EXPECT_TRUE(isVellActive());
        EXPECT_EQ(vellPolicy(), testCase.first);
        EXPECT_EQ(manager().pendingHideActivationIsAccessory.get(), testCase.first == ActivationPolicy::accessory);
        // Mail takes the front between the two activations. Without this, Vell would still be
        // active from the first one and the check below would prove nothing about the second.
        world.activate(mail);
        letActivationsRun();
        EXPECT_TRUE(isVellActive()) << "the second activation";
        EXPECT_EQ(vellPolicy(), testCase.second);

        // Besides being checked itself, this puts the front application, the policy and both flags
        // back for the next case.
        manager().showApplicationMenus();
        EXPECT_EQ(world.frontmost(), mail);
        EXPECT_EQ(vellPolicy(), ActivationPolicy::accessory);
        EXPECT_FALSE(manager().isHidingApplicationMenus.get());
        EXPECT_FALSE(manager().isManuallyHidingApplicationMenus.get());
    }
}

}  // namespace
}  // namespace vell::test
