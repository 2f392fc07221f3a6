/*
 * Runs the tour's demonstration models on a virtual clock and checks the geometry of the orbiting
 * glyphs. In the model tests restart() starts a demonstration and time.advance() moves the clock,
 * often to 1 ms before a change and then onto it, so that an early step fails as well as a late
 * one. Where notifications matter, a Heard records what an observable sends. The geometry tests
 * compare functions with tables and need no clock.
 */
#include "Vell/UI/Tour/OrbitGeometry.h"
#include "Vell/UI/Tour/TourMockupModels.h"
#include "Vell/UI/Tour/VellTourSlide.h"
#include "Vell/UI/Tour/VellWelcomeModel.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;

// Every value an observable tells its observers, in order.
template <class Value>
class Heard {
public:
    // Subscribing sends no current value, only later changes: the tests below expect an empty list
    // until something changes. The callback holds this object's address, so a Heard has to stay
    // where it was constructed.
    explicit Heard(Observable<Value>& observable)
        : subscription_(observable.observe([this](const Value& value) { values.push_back(value); })) {}
    // Declared before subscription_, so it exists before a callback can arrive and is destroyed
    // after the subscription.
    std::vector<Value> values;

private:
    Subscription subscription_;
};

// A model's demonstration cancelled by its end finishes on the loop.
class TourModelsTest : public test::VirtualTimeFixture {
protected:
    // Runs once the models local to the test body are gone, so their cancelled work can still
    // finish before the fixture goes.
    void TearDown() override { time.runUntilIdle(); }
};

TEST_F(TourModelsTest, TheSlidesComeInTourOrderWithTheirTitles) {
    std::vector<std::string> titles;
    for (const VellTourSlide slide : kTourSlides) titles.push_back(slideTitle(slide));
    EXPECT_THAT(titles, testing::ElementsAre("Welcome to Vell", "Menu Bar Management", "Menu Bar Appearance",
                                             "Hotkeys & Automation", "Profiles"));
    EXPECT_THAT(slideDetail(VellTourSlide::profiles), testing::StartsWith("Save your current configuration"));
}

TEST_F(TourModelsTest, TheWelcomeOpeningShowsTheIconThenFliesTheRingsOutAndBack) {
    VellWelcomeModel model;
    model.restart();
    // Counted from restart(): the icon comes at 50 ms, the rings are out at 600 ms (49 + 1 + 549 +
    // 1) and folded again by 2600 ms.
    time.advance(49ms);
    EXPECT_FALSE(model.iconAppeared().get());
    time.advance(1ms);
    EXPECT_TRUE(model.iconAppeared().get());
    time.advance(549ms);
    EXPECT_TRUE(model.itemsHidden().get());
    time.advance(1ms);
    EXPECT_FALSE(model.itemsHidden().get());
    EXPECT_EQ(model.toggleLabel(), "Hide menu bar items");
    time.advance(2s);
    EXPECT_TRUE(model.itemsHidden().get());
    EXPECT_EQ(model.toggleLabel(), "Show menu bar items");
}

TEST_F(TourModelsTest, ARestartResetsAtOnceAndTheCancelledOpeningChangesNothingMore) {
    VellWelcomeModel model;
    model.restart();
    time.advance(1s);
    ASSERT_FALSE(model.itemsHidden().get());
    model.restart();
    EXPECT_FALSE(model.iconAppeared().get());
    EXPECT_TRUE(model.itemsHidden().get());

    // Subscribed after the restart, so the reset to hidden is not recorded. The one value expected
    // is the second opening's step, 600 ms after the second restart().
    Heard rings(model.itemsHidden());
    time.advance(599ms);
    EXPECT_TRUE(rings.values.empty()) << "the first opening would have folded the rings at 2.6 s";
    time.advance(1ms);
    EXPECT_THAT(rings.values, testing::ElementsAre(false));
}

TEST_F(TourModelsTest, EachDemonstrationChangesItsValueAtItsInstants) {
    VellManagementMockupModel management;
    VellAppearanceMockupModel appearance;
    VellHotkeysMockupModel hotkeys;
    VellProfilesMockupModel profiles;
    management.restart();
    appearance.restart();
    hotkeys.restart();
    profiles.restart();

    // All four share one clock. Management and hotkeys change at 1000 ms, appearance reaches index
    // 1 at 1100 ms, and profiles moves to 2 at 2850 ms (1100 + 1749 + 1).
    time.advance(999ms);
    EXPECT_TRUE(management.itemsHidden().get());
    EXPECT_FALSE(hotkeys.itemsVisible().get());
    time.advance(1ms);
    EXPECT_FALSE(management.itemsHidden().get());
    EXPECT_TRUE(hotkeys.itemsVisible().get());
    time.advance(99ms);
    EXPECT_EQ(appearance.styleIndex().get(), 0);
    time.advance(1ms);
    EXPECT_EQ(appearance.styleIndex().get(), 1);
    EXPECT_EQ(profiles.focusIndex().get(), 1);
    time.advance(1749ms);
    EXPECT_EQ(profiles.focusIndex().get(), 1);
    time.advance(1ms);
    EXPECT_EQ(appearance.styleIndex().get(), 2);
    EXPECT_EQ(profiles.focusIndex().get(), 2);
}

TEST_F(TourModelsTest, ThePersonsChangeBeforeAStepStandsUnlessTheStepChangesIt) {
    VellManagementMockupModel management;
    VellHotkeysMockupModel hotkeys;
    VellAppearanceMockupModel appearance;
    management.restart();
    hotkeys.restart();
    appearance.restart();
    time.advance(500ms);
    management.toggleItems();
    hotkeys.toggleItems();
    appearance.select(1);

    Heard shown(management.itemsHidden());
    Heard style(appearance.styleIndex());
    // Reaches 3.5 s, past the steps at 1000, 1100 and 2850 ms. The management step asks for shown
    // items, which already holds, while the hotkeys step flips what it finds: visible since 500
    // ms, so hidden afterwards.
    time.advance(3s);
    EXPECT_TRUE(shown.values.empty()) << "already shown: the step tells nobody";
    EXPECT_FALSE(management.itemsHidden().get());
    EXPECT_FALSE(hotkeys.itemsVisible().get()) << "the demonstration's toggle hides them again";
    EXPECT_THAT(style.values, testing::ElementsAre(2)) << "selecting the current style tells nobody";
}

TEST_F(TourModelsTest, TheProfilesFocusModesCarryTheirSymbolsAndItems) {
    const auto& modes = VellProfilesMockupModel::focusModes();
    // ASSERT ends the test here, since modes[2] would read past the end of a shorter list.
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[2].symbol, "airplane");
    EXPECT_THAT(modes[2].items, testing::ElementsAre("wifi.slash", "personalhotspot", "battery.25"));
}

TEST(OrbitGeometryTest, RingsTurnOncePerPeriodAndGlyphsGrowAndBrightenBelow) {
    const struct {
        double elapsed, period;
        bool reversed, reduceMotion;
        double angle;
    } angles[] = {
        {0, 14, false, false, 0}, {3.5, 14, false, false, 90}, {14, 14, false, false, 0},
        {25, 22, true, false, -49.090909090909}, {11, 22, false, true, 0},
    };
    // One turn is 360 degrees per period and wraps: 25 s of 22 leaves 3, and 3 / 22 * 360 = 49.09,
    // negative when reversed. Reduced motion gives 0 where 11 of 22 would be half a turn.
    for (const auto& ring : angles) {
        EXPECT_NEAR(orbitAngle(ring.elapsed, ring.period, ring.reversed, ring.reduceMotion), ring.angle, 1e-9)
            << ring.elapsed << " of " << ring.period;
    }
    // Glyphs are spread evenly round the ring from a starting offset: 1 * 360 / 4 + 25 = 115.
    EXPECT_DOUBLE_EQ(glyphPhase(1, 4, 25), 115);
    EXPECT_DOUBLE_EQ(glyphPhase(0, 5, 50), 50);

    const struct {
        double orbit, phase;
        bool out;
        GlyphPlacement placement;
    } glyphs[] = {
        {0, 0, true, {.scale = 0.875, .opacity = 0.775, .offsetX = 96, .offsetY = 0}},
        {45, 45, true, {.scale = 1.15, .opacity = 1.0, .offsetX = 0, .offsetY = 48}},
        {-90, 0, true, {.scale = 0.6, .opacity = 0.55, .offsetX = 0, .offsetY = -48}},
        {45, 45, false, {.scale = 0.2, .opacity = 0, .offsetX = 0, .offsetY = 0}},
    };
    for (const auto& glyph : glyphs) {
        // The angle is orbit + phase on an ellipse with radii 96 and 48. Scale runs from 0.6 at
        // -90 degrees to 1.15 at 90 and opacity from 0.55 to 1, so 0 degrees lies halfway, at
        // 0.875 and 0.775. With out false the glyph sits invisible at the centre.
        const GlyphPlacement placed = glyphPlacement(glyph.orbit, glyph.phase, 96, 48, glyph.out);
        EXPECT_NEAR(placed.scale, glyph.placement.scale, 1e-9) << glyph.orbit + glyph.phase;
        EXPECT_NEAR(placed.opacity, glyph.placement.opacity, 1e-9) << glyph.orbit + glyph.phase;
        EXPECT_NEAR(placed.offsetX, glyph.placement.offsetX, 1e-9) << glyph.orbit + glyph.phase;
        EXPECT_NEAR(placed.offsetY, glyph.placement.offsetY, 1e-9) << glyph.orbit + glyph.phase;
    }
}

}  // namespace
}  // namespace vell
