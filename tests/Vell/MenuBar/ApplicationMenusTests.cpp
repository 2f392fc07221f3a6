#include "Platform/Geometry/RectOperations.h"
#include "Simulator/Model/ApplicationMenus.h"
#include "Vell/Foundation/DisplayCache.h"
#include "tests/Vell/MenuBar/MenuBarFixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A plain 1000-point screen with the active menu bar and an application's menus at its left, 328 points wide
// from the screen's edge.
class ApplicationMenusTest : public MenuBarTest {
protected:
    ApplicationMenusTest() : MenuBarTest(true) {
        mail = activateApplicationWithMenus();
        cacheMenuFrame();
        sectionLines.sinceLastLook();
    }

    // The simulated bar lets a pushing divider's window cover its left corner, where the menus' frame is read;
    // the frame is cached as it was read before the dividers pushed.
    void cacheMenuFrame() {
        const sim::Display& display = *world.display(world.activeMenuBarDisplay());
        std::optional<Rect> frame;
        for (const sim::ApplicationMenu& menu : sim::applicationMenus(*world.process(mail), display)) {
            frame = frame ? unionOf(*frame, menu.frame) : menu.frame;
        }
        ScreenGeometry::DisplayCache& cache = ScreenGeometry::DisplayCache::shared();
        std::lock_guard lock(cache.lock);
        cache.menuFramePID = mail;
        cache.menuFrames[display.id] = *frame;
    }

    // The activations take effect at once and 25 ms later.
    void letActivationsRun() {
        time.advance(std::chrono::milliseconds(25));
        settle();
    }

    sim::Pid mail = 0;
};

TEST_F(ApplicationMenusTest, ItemsThatFitOnlyWithoutTheMenusHideThemAndShowInline) {
    cacheItemWidths(300, 500);
    section(Name::hidden).show(false);
    EXPECT_THAT(sectionLines.sinceLastLook(), ElementsAre("INFO Showing items inline by hiding the application menus"));
    EXPECT_THAT(managerLines.sinceLastLook(), ElementsAre("INFO Hiding application menus"));
    EXPECT_EQ(states(), (States{kShow, kShow, kHide}));
    EXPECT_TRUE(manager().isHidingApplicationMenus.get());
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

TEST_F(ApplicationMenusTest, OnAFullScreenSpaceTheSameCaseLogsBothLinesAndUsesTheZelBar) {
    cacheItemWidths(300, 500);
    appState->activeSpace.set(SpaceInfo{.spaceID = 9, .isFullscreen = true});
    section(Name::hidden).show(false);
    EXPECT_THAT(sectionLines.sinceLastLook(),
                ElementsAre("INFO Fullscreen space active; falling back to Vell Bar instead of hiding application menus",
                            "INFO Not enough space to show items inline, falling back to Vell Bar"));
    EXPECT_EQ(manager().zelBarPanel().currentSection(), Name::hidden);
    EXPECT_FALSE(manager().isHidingApplicationMenus.get());
}

TEST_F(ApplicationMenusTest, AHideActivatesNowAnd25msLaterWithThePolicyWorkedOutAgain) {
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
        world.activate(mail);
        letActivationsRun();
        EXPECT_TRUE(isVellActive()) << "the second activation";
        EXPECT_EQ(vellPolicy(), testCase.second);

        manager().showApplicationMenus();
        EXPECT_EQ(world.frontmost(), mail);
        EXPECT_EQ(vellPolicy(), ActivationPolicy::accessory);
        EXPECT_FALSE(manager().isHidingApplicationMenus.get());
        EXPECT_FALSE(manager().isManuallyHidingApplicationMenus.get());
    }
}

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
    world.activate(mail);
    appState->setMenuBarManager(nullptr);
    letActivationsRun();
    EXPECT_EQ(world.frontmost(), mail);
}

TEST_F(ApplicationMenusTest, BeforeTheStartHideAndShowOnlyLogAnError) {
    MenuBarManager unset(menuBarDependencies());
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
        {"a full-screen Space", [&] { appState->activeSpace.set({.spaceID = 3, .isFullscreen = true}); },
         [&] { appState->activeSpace.set({}); }},
        {"the settings window", [&] { appState->navigationState().isSettingsPresented.set(true); },
         [&] { appState->navigationState().isSettingsPresented.set(false); }},
    };
    for (const auto& guard : guards) {
        SCOPED_TRACE(guard.name);
        manager().hideApplicationMenus(false);
        guard.hold();
        manager().updateApplicationMenusVisibility();
        EXPECT_TRUE(manager().isHidingApplicationMenus.get());
        guard.release();
        manager().updateApplicationMenusVisibility();
        EXPECT_FALSE(manager().isHidingApplicationMenus.get());
    }
}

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
