/*
 * Checks when the application's menus get hidden and shown again, and who is frontmost afterwards,
 * by calling the manager directly on the simulated Mac. Hiding makes Vell the active application
 * in two goes, so tests that look at the frontmost process settle the loop for the first and call
 * letActivationsRun() for the second, 25 ms on. The manager also keeps whether a hiding was manual
 * or automatic, and updateApplicationMenusVisibility() may undo just the automatic kind. Log lines
 * gather in managerLines, and sinceLastLook() empties them, so a test looks once before the step
 * it wants to judge.
 */
#include "tests/Vell/MenuBar/ApplicationMenusFixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ApplicationMenusTest = ApplicationMenusTestOn<ControlItemTest>;

// The first hide decides the kind. A manual hiding survives a later automatic request, and, after
// a show, an automatic one survives a later manual request. Both halves are needed, because the
// first ends on a manual request and could not tell a kept flag from one set again.
TEST_F(ApplicationMenusTest, AHideWhileHiddenLogsNothingAndLeavesAManualHidingManual) {
    manager().hideApplicationMenus(true);
    managerLines.sinceLastLook();
    manager().hideApplicationMenus(false);
    manager().hideApplicationMenus(true);
    EXPECT_THAT(managerLines.sinceLastLook(), IsEmpty());
    EXPECT_TRUE(manager().isManuallyHidingApplicationMenus.get());

    manager().showApplicationMenus();
    manager().hideApplicationMenus(false);
    manager().hideApplicationMenus(true);
    EXPECT_FALSE(manager().isManuallyHidingApplicationMenus.get()) << "an automatic hiding stays automatic";
}

// The settle lets the first activation through, so the show meets a second one still waiting. Had
// that one survived, Vell would be frontmost again after the 25 ms instead of the application with
// the menus.
TEST_F(ApplicationMenusTest, AShowCancelsThePendingActivation) {
    manager().hideApplicationMenus(false);
    settle();
    manager().showApplicationMenus();
    EXPECT_FALSE(manager().hideApplicationMenusActivationTask);
    letActivationsRun();
    EXPECT_EQ(world.frontmost(), mail);
}

TEST_F(ApplicationMenusTest, AManagerGoneWhileTheSecondActivationWaitsActivatesNoMore) {
    manager().hideApplicationMenus(false);
    settle();
    // Brought to the front by hand, so that a late activation of Vell would show as a change of
    // the frontmost process.
    world.activate(mail);
    assembly->setMenuBarManager(nullptr);
    letActivationsRun();
    EXPECT_EQ(world.frontmost(), mail);
}

TEST_F(ApplicationMenusTest, BeforeTheStartHideAndShowOnlyLogAnError) {
    MenuBarManager unset(menuBarDependencies());
    // Set beforehand, so that finding it false at the end proves the calls cleared it.
    unset.pendingHideActivationIsAccessory.set(true);
    unset.hideApplicationMenus(true);
    unset.showApplicationMenus();
    EXPECT_THAT(managerLines.sinceLastLook(), ElementsAre("ERROR Error hiding application menus: Missing app state",
                                                          "ERROR Error showing application menus: Missing app state"));
    EXPECT_FALSE(unset.isHidingApplicationMenus.get());
    EXPECT_FALSE(unset.pendingHideActivationIsAccessory.get()) << "the pending activation is cancelled all the same";
    EXPECT_FALSE(isVellActive());
}

TEST_F(ApplicationMenusTest, TheReEvaluationLeavesAutomaticallyHiddenMenusAloneWhileAGuardHolds) {
    const struct {
        std::string name;
        std::function<void()> hold;
        std::function<void()> release;
    } guards[] = {
        {"menus may not be hidden", [&] { advanced.hideApplicationMenus.set(false); },
         [&] { advanced.hideApplicationMenus.set(true); }},
        {"the Dock icon is hidden", [&] { general.hideDockIconWhenToggling.set(true); },
         [&] { general.hideDockIconWhenToggling.set(false); }},
        {"the Zel bar is in use", [&] { useZelBarEverywhere(); },
         [&] { settings.displaySettings().setGlobalConfiguration({}); }},
        {"the system hides the menu bar", [&] { manager().isMenuBarHiddenBySystem.set(true); },
         [&] { manager().isMenuBarHiddenBySystem.set(false); }},
        {"a full-screen Space", [&] { assembly->activeSpace.set({.spaceID = 3, .isFullscreen = true}); },
         [&] { assembly->activeSpace.set({}); }},
        {"the settings window", [&] { assembly->navigationState().isSettingsPresented.set(true); },
         [&] { assembly->navigationState().isSettingsPresented.set(false); }},
    };
    for (const auto& guard : guards) {
        SCOPED_TRACE(guard.name);
        // The previous turn ended with the menus shown, so every turn hides them afresh, and
        // automatically, before its guard takes hold.
        manager().hideApplicationMenus(false);
        guard.hold();
        manager().updateApplicationMenusVisibility();
        EXPECT_TRUE(manager().isHidingApplicationMenus.get());
        // The same call with the guard gone does show the menus, which proves that the guard alone
        // kept them hidden.
        guard.release();
        manager().updateApplicationMenusVisibility();
        EXPECT_FALSE(manager().isHidingApplicationMenus.get());
    }
}

// No guard holds here, so an automatic hiding would be undone by this call.
TEST_F(ApplicationMenusTest, TheReEvaluationNeverShowsManuallyHiddenMenus) {
    manager().hideApplicationMenus(true);
    manager().updateApplicationMenusVisibility();
    EXPECT_TRUE(manager().isHidingApplicationMenus.get());
}

TEST_F(ApplicationMenusTest, AShownSectionThatOverflowsHidesTheMenus50msLater) {
    cacheItemWidths(100, 200);
    section(Name::hidden).show(false);
    settle();
    ASSERT_FALSE(manager().isHidingApplicationMenus.get());
    // Read after the section has opened and settled, since the width below depends on where the
    // divider then stands. With the divider at 700 on the 1000-point screen the width is 301: the
    // needed extent is 700 + 301 - 328 = 673 against a room of 1000 - 328 = 672.
    const Rect divider = *controlItem(Name::hidden).frame.get();
    // The needed extent (the divider's left edge plus the width, less the menus' end) passes the room (the
    // screen's right edge less the menus' end) by a point.
    cacheItemWidths(100, ScreenGeometry::screenWithActiveMenuBar()->visibleFrame.maxX() - divider.minX() + 1);
    manager().updateApplicationMenusVisibility();
    time.advance(std::chrono::milliseconds(49));
    settle();
    EXPECT_FALSE(manager().isHidingApplicationMenus.get());
    time.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_TRUE(manager().isHidingApplicationMenus.get());
    EXPECT_FALSE(manager().isManuallyHidingApplicationMenus.get());
}

}  // namespace
}  // namespace vell::test
