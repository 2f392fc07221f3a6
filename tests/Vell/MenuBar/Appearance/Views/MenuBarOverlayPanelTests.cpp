#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanel.h"

#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Vell/MenuBar/Appearance/MissionControlDetector.h"
#include "tests/Vell/MenuBar/Appearance/Views/OverlayPanelFixture.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::Configuration;
using test::drawingNothing;
using test::drawingNothingBut;
using test::OverlayPanelTest;

// The MacBook's menu bar is 37 points high: the panel covers it and the 5-point band below, across the screen.
TEST_F(OverlayPanelTest, TheDefaultAppearanceShowsOnePanelOverTheMenuBarAndTheProbeAtTheScreensMiddle) {
    handOverHost();
    manager.loadConfiguration();
    EXPECT_THAT(overlays(), IsEmpty()) << "nothing shows before the quiet time of the show request";
    pass(60ms);
    ASSERT_EQ(overlays().size(), 1u);
    const sim::Window& overlay = *overlays().front();
    EXPECT_EQ(overlay.bounds, makeRect(0, 0, 1512, 42));
    EXPECT_EQ(overlay.level, windowLevels::status - 1) << "the default's tint";
    EXPECT_EQ(overlay.alpha, 1);
    EXPECT_TRUE(overlay.ignoresMouseEvents);
    EXPECT_EQ(overlay.collectionBehavior, 592u);
    EXPECT_EQ(world.spacesOfWindow(overlay.number), std::vector<SpaceID>{world.activeSpace()});
    const sim::Window* shownProbe = probe();
    ASSERT_NE(shownProbe, nullptr);
    EXPECT_EQ(shownProbe->bounds, makeRect(756, 490, 1, 1));
    EXPECT_EQ(shownProbe->alpha, 0);
    EXPECT_EQ(shownProbe->collectionBehavior, 320u);
}

TEST_F(OverlayPanelTest, TheLevelIsTheStatusLevelWhileNothingButLinesOrAShadowIsDrawnAndOneBelowOtherwise) {
    const struct {
        const char* what;
        Configuration configuration;
        WindowLevel level;
    } cases[] = {
        {"a menu-bar border", drawingNothingBut([](Configuration& c) { c.staticConfiguration.borderOnMenuBar = true; }),
         windowLevels::status},
        {"a shadow", drawingNothingBut([](Configuration& c) { c.staticConfiguration.hasShadow = true; }),
         windowLevels::status},
        {"a solid tint", Defaults::defaultAppearanceConfiguration(), windowLevels::status - 1},
        {"a shape alone", drawingNothingBut([](Configuration& c) { c.shapeKind = MenuBarShapeKind::full; }),
         windowLevels::status - 1},
        {"a background", drawingNothingBut([](Configuration& c) {
             c.staticConfiguration.hasShadow = true;
             c.staticConfiguration.backgroundKind = MenuBarBackgroundKind::solid;
         }),
         windowLevels::status - 1},
    };
    handOverHost();
    store(drawingNothingBut([](Configuration& c) { c.staticConfiguration.hasShadow = true; }));
    pass(60ms);
    ASSERT_EQ(overlays().size(), 1u);
    for (const auto& [what, configuration, level] : cases) {
        store(configuration);
        settleOverlays();
        ASSERT_EQ(overlays().size(), 1u) << what;
        EXPECT_EQ(overlays().front()->level, level) << what;
    }
}

// The window list has no menu bar for the screen: each show is put off for half a second and asked for again, for
// as long as it takes; the panel shows within the quiet time and the retry of the menu bar's return.
TEST_F(OverlayPanelTest, AShowWithoutAMenuBarIsRetriedEveryHalfSecondUntilTheMenuBarIsBack) {
    menuBarShown = false;
    handOverHost();
    manager.loadConfiguration();
    std::vector<Duration> refusals;
    Duration elapsed{0};
    for (; elapsed < 1700ms; elapsed += kStep) {
        pass(kStep);
        for (const std::string& line : panelLines.sinceLastLook()) {
            if (line == "DEBUG No valid menu bar found. Preventing overlay panel from showing.") {
                refusals.push_back(elapsed + kStep);
            }
        }
    }
    EXPECT_THAT(refusals, ElementsAre(50ms, 600ms, 1150ms, 1700ms)) << "the quiet time, then every retry";
    EXPECT_THAT(overlays(), IsEmpty());
    menuBarShown = true;
    pass(560ms);
    EXPECT_EQ(overlays().size(), 1u);
}

// The MacBook's display with a second Space to switch to.
class OverlayPanelOnTwoSpacesTest : public OverlayPanelTest {
protected:
    const SpaceID first = world.activeSpace();
    const SpaceID second = world.addSpace(builtIn, sim::SpaceKind::ordinary);
};

// After a switch to the second Space the panel is still on the first: the show finds it stranded and orders it out
// and in again, onto the Space the display shows now.
TEST_F(OverlayPanelOnTwoSpacesTest, AShowOffTheDisplaysCurrentSpaceReHomesThePanelOntoIt) {
    MenuBarOverlayPanel& panel = shownDefaultPanel();
    const WindowID before = panel.windowNumber();
    ASSERT_NE(before, 0u);
    EXPECT_FALSE(panel.isStranded());
    panelLines.sinceLastLook();

    world.switchSpace(builtIn, second);
    settleOverlays();
    EXPECT_TRUE(overlays().empty() || !overlays().front()->onScreen) << "left behind on the first Space";
    EXPECT_TRUE(panel.isStranded());
    const std::string stranded = "INFO Overlay panel is stranded: display " + std::to_string(builtIn) + ", windowID " +
                                 std::to_string(before) + ", panel spaces [" + std::to_string(first) +
                                 "], current space Optional(" + std::to_string(second) + "), active space " +
                                 std::to_string(second);
    EXPECT_THAT(panelLines.sinceLastLook(), ElementsAre(stranded));

    panel.needsShow.set(true);
    pass(60ms);
    EXPECT_THAT(panelLines.sinceLastLook(),
                ElementsAre(stranded, "INFO Re-homing the overlay panel onto display " + std::to_string(builtIn) +
                                          "'s current space"));
    ASSERT_EQ(overlays().size(), 1u);
    EXPECT_NE(panel.windowNumber(), before);
    EXPECT_TRUE(overlays().front()->onScreen);
    EXPECT_EQ(world.spacesOfWindow(panel.windowNumber()), std::vector<SpaceID>{second});
    EXPECT_FALSE(panel.isStranded());
}

// The window server cannot tell the Space the display shows: a panel on the display with the active menu bar is
// judged by the active Space, with a warning naming its Spaces.
TEST_F(OverlayPanelOnTwoSpacesTest, WithoutTheDisplaysCurrentSpaceThePanelIsJudgedByTheActiveSpace) {
    MenuBarOverlayPanel& panel = shownDefaultPanel();
    const auto strandedWithoutCurrentSpace = [&] {
        failNext("windowServer.displayUUID", 1000);
        return panel.isStranded();
    };
    const std::string unknown = "ERROR Per-display space query returned nil for display " + std::to_string(builtIn) +
                                " (ownsActiveMenuBar: true); panel spaces: [" + std::to_string(first) + "]";
    panelLines.sinceLastLook();
    EXPECT_FALSE(strandedWithoutCurrentSpace()) << "on the active Space";
    EXPECT_THAT(panelLines.sinceLastLook(), ElementsAre(unknown)) << "a warning, kept by the system log as an error";

    world.switchSpace(builtIn, second);
    EXPECT_TRUE(strandedWithoutCurrentSpace());
    EXPECT_THAT(panelLines.sinceLastLook(),
                ElementsAre(unknown, "INFO Overlay panel is stranded: display " + std::to_string(builtIn) +
                                         ", windowID " + std::to_string(panel.windowNumber()) + ", panel spaces [" +
                                         std::to_string(first) + "], current space nil, active space " +
                                         std::to_string(second)));
}

// Alpha 0 while the system hides the menu bar or Mission Control is up, 1 otherwise; a show sets 1 even while
// Mission Control is judged up, and the next change decides again.
TEST_F(OverlayPanelTest, ThePanelIsTransparentWhileTheMenuBarIsHiddenOrMissionControlIsUp) {
    MenuBarOverlayPanel& panel = shownDefaultPanel();
    const auto alpha = [&] {
        settleOverlays();
        return overlays().front()->alpha;
    };
    hiddenBySystem.set(true);
    EXPECT_EQ(alpha(), 0);
    hiddenBySystem.set(false);
    EXPECT_EQ(alpha(), 1);
    panel.setMissionControlActive(true);
    EXPECT_EQ(alpha(), 0);
    panel.needsShow.set(true);
    pass(60ms);
    EXPECT_EQ(alpha(), 1) << "a show does not ask the detector";
    hiddenBySystem.set(true);
    hiddenBySystem.set(false);
    EXPECT_EQ(alpha(), 0) << "the rule again";
    panel.setMissionControlActive(false);
    EXPECT_EQ(alpha(), 1);
}

TEST_F(OverlayPanelTest, APanelTheManagerNoLongerHoldsIsNeitherShownNorRetriedAndAClosedOneNeverShows) {
    shownDefaultPanel();
    const auto kept = std::static_pointer_cast<MenuBarOverlayPanel>(manager.overlayPanels.get().front());
    manager.removeOverlayPanels();
    panelLines.sinceLastLook();
    kept->show();
    EXPECT_THAT(panelLines.sinceLastLook(), IsEmpty()) << "closed: nothing more";

    const Bridging bridging(platform.windowServer());
    MenuBarOverlayPanel stray{{manager, bridging, platform.windowServer(), host}, screenOf(builtIn)};
    stray.show();
    EXPECT_THAT(panelLines.sinceLastLook(), ElementsAre("ERROR Overlay panel " + stray.description() + " not retained"))
        << "a warning, which the system log keeps as an error";
    pass(600ms);
    EXPECT_THAT(panelLines.sinceLastLook(), IsEmpty());
    EXPECT_THAT(overlays(), IsEmpty());

    menuBarShown = false;
    manager.configureOverlayPanels(manager.effectiveConfiguration.get(), false);
    pass(100ms);
    const std::shared_ptr<MenuBarOverlay> retrying = manager.overlayPanels.get().front();
    manager.removeOverlayPanels();
    menuBarShown = true;
    pass(1s);
    EXPECT_THAT(overlays(), IsEmpty()) << "the pending retry went with the panel";
}

// A show leaves a refresh of the panel's Space and the clearing of its update flags to a later turn: a panel gone
// in the turn it shows leaves them undone.
TEST_F(OverlayPanelTest, APanelGoneInTheTurnItShowsLeavesItsLaterWorkUndone) {
    shownDefaultPanel();
    std::weak_ptr<MenuBarOverlayPanel> watched;
    {
        const auto panel = std::static_pointer_cast<MenuBarOverlayPanel>(manager.overlayPanels.get().front());
        watched = panel;
        panel->show();
        manager.removeOverlayPanels();
    }
    ASSERT_TRUE(watched.expired());
    panelLines.sinceLastLook();
    pass(100ms);
    EXPECT_THAT(panelLines.sinceLastLook(), IsEmpty());
    EXPECT_THAT(overlays(), IsEmpty());
}

// What makes and removes the panels: the host, the configuration in force, a preview and the screens.
TEST_F(OverlayPanelTest, PanelsExistExactlyWhileTheHostIsThereAndTheAppearanceInForceOrAPreviewDrawsAnything) {
    MenuBarAppearancePartialConfiguration solidTint = Defaults::defaultAppearanceConfiguration().staticConfiguration;
    const auto counts = [&] {
        pass(60ms);
        return std::pair{manager.overlayPanels.get().size(), probe() != nullptr};
    };
    const auto none = std::pair{std::size_t{0}, false};
    const auto one = std::pair{std::size_t{1}, true};

    manager.configureOverlayPanels(Defaults::defaultAppearanceConfiguration(), true);
    EXPECT_EQ(counts(), none) << "no host, even when forced";
    handOverHost();
    store(drawingNothing());
    EXPECT_EQ(counts(), none) << "nothing to draw";
    manager.setPreviewConfiguration(solidTint);
    EXPECT_EQ(counts(), one) << "a preview that draws";
    solidTint.tintKind = MenuBarTintKind::noTint;
    manager.setPreviewConfiguration(solidTint);
    EXPECT_EQ(counts(), one) << "never removed while a preview is set";
    manager.setPreviewConfiguration(std::nullopt);
    EXPECT_EQ(counts(), none) << "the preview's end";
    store(Defaults::defaultAppearanceConfiguration());
    EXPECT_EQ(counts(), one) << "the configuration in force draws";

    const auto before = manager.overlayPanels.get();
    world.attachDisplay(plainDisplay(1000));
    manager.screenParametersDidChange();
    pass(60ms);
    EXPECT_EQ(manager.overlayPanels.get().size(), 2u) << "one a screen";
    EXPECT_NE(manager.overlayPanels.get().front(), before.front()) << "a fresh set";
    EXPECT_EQ(overlays().size(), 2u);
    ASSERT_NE(probe(), nullptr);
    EXPECT_EQ(probe()->bounds, makeRect(756, 490, 1, 1)) << "on the first screen";

    store(drawingNothing());
    EXPECT_EQ(counts(), none);
    EXPECT_THAT(overlays(), IsEmpty());
}

// An override in force that needs panels keeps them through a change of the shared configuration, which alone
// would need none.
TEST_F(OverlayPanelTest, AChangeOfTheSharedConfigurationLeavesThePanelsOfAnOverrideInForce) {
    handOverHost();
    store(drawingNothing());
    manager.configureCancellables();
    manager.spaceOverrides.set({{manager.activeSpaceKey(), Defaults::defaultAppearanceConfiguration()}});
    manager.updateEffectiveConfiguration();
    pass(60ms);
    ASSERT_EQ(manager.overlayPanels.get().size(), 1u);

    Configuration shared = drawingNothing();
    shared.leftMargin = 6;
    store(shared);
    pass(200ms);
    EXPECT_EQ(manager.overlayPanels.get().size(), 1u);
    EXPECT_EQ(overlays().size(), 1u);
}

// The shared configuration is observed after its quiet time: panels removed meanwhile are made again, by the
// configuration in force.
TEST_F(OverlayPanelTest, TheObservedConfigurationBringsThePanelsBackATenthOfASecondAfterItsLastChange) {
    handOverHost();
    manager.loadConfiguration();
    manager.configureCancellables();
    pass(60ms);
    manager.removeOverlayPanels();
    Configuration wider = Defaults::defaultAppearanceConfiguration();
    wider.leftMargin = 2;
    store(wider);
    ASSERT_EQ(manager.overlayPanels.get().size(), 1u) << "the store's recomputation finds none and makes them";
    manager.removeOverlayPanels();
    pass(90ms);
    EXPECT_THAT(manager.overlayPanels.get(), IsEmpty());
    pass(20ms);
    EXPECT_EQ(manager.overlayPanels.get().size(), 1u);
}

}  // namespace
}  // namespace vell
