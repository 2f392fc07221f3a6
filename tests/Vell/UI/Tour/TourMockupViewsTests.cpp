/*
 * Checks the tour's pictures as widgets: the rings of the welcome, the small menu bar and the
 * mockup of each feature slide. A test builds a model and the view over it, lays the view out
 * offscreen, then clicks or steps virtual time and compares the model with what the view reports.
 * The mockups share countInteraction, which stands for the tour's wish to hear of each action.
 * Models are declared before their views, so a view is gone before the model it was given.
 */
#include "Simulator/Protocol/CallNames.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Tour/DemoMenuBar.h"
#include "Vell/UI/Tour/TourMockupModels.h"
#include "Vell/UI/Tour/TourMockupViews.h"
#include "Vell/UI/Tour/VellWelcomeMockup.h"
#include "Vell/UI/Tour/VellWelcomeModel.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vell {
namespace {

using namespace std::chrono_literals;

// The tour's pictures drawn offscreen on a simulated Mac, which tells them the reduce-motion option, in virtual
// time.
class TourPicturesTest : public sim::test::SimulatedMacTest {
protected:
    // The pictures' demonstrations and frame schedules, cancelled by their ends, finish on the loop.
    void TearDown() override { time.runUntilIdle(); }
    void layOut(QWidget& widget, QSize size) {
        // The size is set before showing, and the events are handled so that the layout is in
        // place when a test reads positions.
        widget.resize(size);
        widget.show();
        QCoreApplication::processEvents();
    }
    template <class Widget = QPushButton>
    static Widget& part(const QWidget& view, const QString& name) {
        auto* found = view.findChild<Widget*>(name);
        if (!found) throw std::runtime_error("no " + name.toStdString());
        return *found;
    }

    QApplication& application = test::offscreenApplication();
    int interactions = 0;
    std::function<void()> countInteraction = [this] { ++interactions; };
};

TEST_F(TourPicturesTest, TheRingsTurnOnlyWhileOutAndNothingRunsPerFrameOnceTheyAreBack) {
    VellWelcomeModel model;
    // The third argument is left empty, as these two tests have no interest in a callback.
    VellWelcomeMockup mockup(model, platform.host(), {});
    layOut(mockup, mockup.size());
    EXPECT_FALSE(mockup.isAnimating());

    model.restart();
    // By 0.6 s all three rings are out, which gives a first angle to measure from.
    time.advance(600ms);
    EXPECT_TRUE(mockup.isRingTurning(0) && mockup.isRingTurning(1) && mockup.isRingTurning(2));
    const double inner = mockup.ringAngle(0);
    time.advance(3500ms - 600ms);
    EXPECT_FALSE(mockup.isRingTurning(0)) << "folded back at 2.6 s";
    EXPECT_FALSE(mockup.isAnimating()) << "and eased in before 3.5 s";
    // The inner ring makes a full turn in 14 s, so the 2.9 s between the readings add 2900 / 14000
    // * 360, about 74.6 degrees. The whole span counts, although the ring has stopped turning by
    // its end.
    EXPECT_NEAR(mockup.ringAngle(0) - inner, 2900.0 / 14000 * 360, 1e-6);
    EXPECT_LT(mockup.ringAngle(1), 0) << "the middle ring turns the other way";
}

TEST_F(TourPicturesTest, WithReduceMotionTheRingsStandStillAndAClickOnTheIconTogglesThem) {
    // The option is set and settled before the mockup is made, so it holds from the start.
    ASSERT_TRUE(vell.call(sim::callNames::control::setReduceMotion, {{"reduceMotion", true}}).ok());
    settle();
    VellWelcomeModel model;
    VellWelcomeMockup mockup(model, platform.host(), {});
    layOut(mockup, mockup.size());
    QPushButton& icon = part(mockup, "welcomeIconButton");
    EXPECT_EQ(icon.size(), QSize(93, 93));
    EXPECT_EQ(icon.accessibleName(), "Show menu bar items");

    QTest::mouseClick(&icon, Qt::LeftButton);
    EXPECT_FALSE(model.itemsHidden().get());
    EXPECT_EQ(icon.accessibleName(), "Hide menu bar items");
    time.advance(1s);
    EXPECT_FALSE(mockup.isRingTurning(0));
    // Exactly zero is expected, not nearly zero, since the ring has never begun to turn.
    EXPECT_EQ(mockup.ringAngle(2), 0);
    EXPECT_FALSE(mockup.isAnimating()) << "a critically damped 0.2 s spring has long settled";
}

TEST_F(TourPicturesTest, TheHiddenGroupKeepsItsPlaceWhileItFadesAndTheDotRunsItsActionOrNothing) {
    DemoMenuBar bar;
    bar.setHiddenSymbols({"wifi", "battery.100", "speaker.wave.2"});
    bar.setTrailingSymbols({"magnifyingglass"});
    layOut(bar, {480, 62});
    const DemoMenuBar::Parts hidden = bar.parts();
    // Three symbols 24 wide with two gaps of 8 make 88. The group has this width while its opacity
    // is still 0, so showing it later pushes nothing aside.
    EXPECT_EQ(hidden.hiddenGroup.width(), 3 * 24 + 2 * 8);
    EXPECT_EQ(bar.hiddenGroupOpacity(), 0);

    bar.setHiddenShown(true);
    time.advance(2s);
    EXPECT_EQ(bar.hiddenGroupOpacity(), 1);
    EXPECT_FALSE(bar.isAnimating());
    // Compared with the parts read before the group was shown.
    EXPECT_EQ(bar.parts().divider, hidden.divider) << "nothing else moves";
    EXPECT_EQ(bar.parts().divider.size(), QSizeF(28, 28));
    EXPECT_THAT(DemoMenuBar::clockText().toStdString(), testing::MatchesRegex("[0-9]{1,2}:[0-9]{2}( [AP]M)?"))
        << "hour and minute, no seconds";

    QPushButton& dot = part(bar, "demoBarDivider");
    QTest::mouseClick(&dot, Qt::LeftButton);  // no action: nothing happens
    int taps = 0;
    bar.setOnDividerTap([&] { ++taps; });
    // Only this second click counts; the one before found no action to run.
    QTest::mouseClick(&dot, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    bar.setStyle(DemoBarStyle::pills);
    const DemoMenuBar::Parts pills = bar.parts();
    // In this style the bar splits in two capsules at least 8 apart, and the right one must
    // enclose both the hidden group and the clock.
    ASSERT_EQ(pills.capsules.size(), 2u);
    EXPECT_GE(pills.capsules[1].left() - pills.capsules[0].right(), 8);
    EXPECT_TRUE(pills.capsules[1].contains(pills.hiddenGroup) && pills.capsules[1].contains(pills.clock));
}

TEST_F(TourPicturesTest, EveryActionInAMockupRunsTheInteractionFirstEvenWhenItChangesNothing) {
    VellAppearanceMockupModel appearance;
    AppearanceSlideMockup styles(appearance, countInteraction);
    layOut(styles, {560, 272});
    QTest::mouseClick(&part(styles, "styleButton2"), Qt::LeftButton);
    EXPECT_EQ(interactions, 1);
    EXPECT_EQ(appearance.styleIndex().get(), 2);
    EXPECT_EQ(styles.bar().parts().capsules.size(), 2u) << "the third style is two pills";
    // The same style is clicked again: the index stays at 2, but the interaction is counted all
    // the same.
    QTest::mouseClick(&part(styles, "styleButton2"), Qt::LeftButton);
    EXPECT_EQ(interactions, 2);
    // Set on the model and not through a button, so the interaction count stays at 2, as the 3
    // expected after the next click confirms.
    appearance.select(7);
    EXPECT_EQ(styles.bar().parts().capsules.size(), 1u) << "an unknown style draws the regular bar";

    VellManagementMockupModel management;
    ManagementSlideMockup hiding(management, countInteraction);
    layOut(hiding, {560, 272});
    // Read before the click, because the check is only that the hint changes, whatever its words
    // are.
    const QString showHint = part<QLabel>(hiding, "managementHint").text();
    QTest::mouseClick(&part(hiding, "demoBarDivider"), Qt::LeftButton);
    EXPECT_EQ(interactions, 3);
    EXPECT_FALSE(management.itemsHidden().get());
    EXPECT_NE(part<QLabel>(hiding, "managementHint").text(), showHint);
}

// The chosen style's fill lies a shade off the others' bare ground in either appearance, darker on the light window
// and lighter on the dark one, at each switch of it: the light fill alone vanishes into the dark window.
TEST_F(TourPicturesTest, TheChosenStylesFillTakesItsWindowsAppearanceAtEachSwitch) {
    VellAppearanceMockupModel appearance;
    AppearanceSlideMockup styles(appearance, countInteraction);
    layOut(styles, {560, 272});
    // Gives the lightness of the chosen style's button minus that of another one: below zero the
    // fill is darker than the bare ground, above zero it is lighter. Both are taken from the same
    // drawing, so the window's own shade drops out.
    const auto fillAgainstTheOthers = [&](SystemAppearance shown) {
        styles.setPalette(windowPalette(shown));
        QCoreApplication::processEvents();
        const auto drawnIn = [&](const QString& button) {
            const QPushButton& shown = part(styles, button);
            // The point lies 4 pixels in from the left edge at half height, where the fill shows
            // rather than the button's content.
            return test::drawnAt(styles, shown, {4, shown.height() / 2}).lightness();
        };
        return drawnIn("styleButton0") - drawnIn("styleButton1");
    };
    EXPECT_LT(fillAgainstTheOthers(SystemAppearance::light), 0);
    EXPECT_GT(fillAgainstTheOthers(SystemAppearance::dark), 0);
    // Back to light once more, to catch a fill that follows the first switch and then stays as it
    // was.
    EXPECT_LT(fillAgainstTheOthers(SystemAppearance::light), 0);
}

// The key, the button and the dot act on one state, so the three in turn must give shown, hidden,
// shown and count three interactions.
TEST_F(TourPicturesTest, ControlSpaceTheHUDButtonAndTheDotEachToggleTheHotkeysMockup) {
    VellHotkeysMockupModel model;
    HotkeysSlideMockup hotkeys(model, countInteraction);
    layOut(hotkeys, {560, 272});
    hotkeys.activateWindow();
    // On macOS Qt reports the Control key as the Meta modifier; Qt's own Control modifier would be
    // Command.
    QTest::keyClick(&hotkeys, Qt::Key_Space, Qt::MetaModifier);
    EXPECT_TRUE(model.itemsVisible().get());
    QTest::mouseClick(&part(hotkeys, "hotkeyButton"), Qt::LeftButton);
    EXPECT_FALSE(model.itemsVisible().get());
    QTest::mouseClick(&part(hotkeys, "demoBarDivider"), Qt::LeftButton);
    EXPECT_TRUE(model.itemsVisible().get());
    EXPECT_EQ(interactions, 3);
}

TEST_F(TourPicturesTest, EachFocusModeShowsItsOwnItemsAndItsSymbolAlone) {
    VellProfilesMockupModel model;
    ProfilesSlideMockup profiles(model, countInteraction);
    layOut(profiles, {560, 272});
    QTest::mouseClick(&part(profiles, "focusButton2"), Qt::LeftButton);
    EXPECT_EQ(model.focusIndex().get(), 2);
    EXPECT_EQ(interactions, 1);
    const DemoMenuBar::Parts travel = profiles.bar().parts();
    EXPECT_EQ(travel.hiddenGroup.width(), 3 * 24 + 2 * 8);
    // Taking the clock's width from the trailing group leaves 32: a single icon of 24 and its gap
    // of 8. Symbols of the other focus modes would make it wider.
    EXPECT_EQ(travel.trailingGroup.width() - travel.clock.width(), 24 + 8) << "one trailing icon";
}

}  // namespace
}  // namespace vell
