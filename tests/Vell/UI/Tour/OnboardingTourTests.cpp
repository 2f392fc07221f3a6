/*
 * Checks a tour of five slides, a welcome at index 0 and four features at 1 to 4, first in its
 * model alone and then through the real window. The model tests step virtual time to the
 * millisecond around two clocks: a lock of 400 ms after each move, and a countdown that differs by
 * slide. The window tests send keys and clicks and read the widgets by name. In both fixtures the
 * tour is ended before the loop is drained.
 */
#include "Vell/UI/Tour/VellOnboardingTour.h"
#include "Vell/UI/Tour/VellOnboardingTourModel.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <optional>

namespace vell {
namespace {

using namespace std::chrono_literals;

class OnboardingTourModelTest : public test::VirtualTimeFixture {
protected:
    // The tour's tasks, cancelled by its end, finish on the loop.
    void TearDown() override {
        model.reset();
        time.runUntilIdle();
    }

    int finishes = 0;
    // Held in an optional so that TearDown can end the tour while the loop is still there to
    // finish its tasks. The reference below is dead after that reset.
    std::optional<VellOnboardingTourModel> model{std::in_place, [this] { ++finishes; }};
    VellOnboardingTourModel& tour = *model;
};

TEST_F(OnboardingTourModelTest, TheWelcomeSlideWaitsForContinueAndShowsNoDots) {
    tour.appear();
    EXPECT_EQ(tour.primaryButtonTitle(), "Continue");
    EXPECT_FALSE(tour.showsPageDots());
    time.advance(10s);
    EXPECT_EQ(tour.currentSlide().get(), 0) << "the welcome slide never advances by itself";

    tour.handlePrimaryAction();
    EXPECT_EQ(tour.currentSlide().get(), 1);
    EXPECT_EQ(tour.primaryButtonTitle(), "Get Started");
    EXPECT_TRUE(tour.showsPageDots());
    EXPECT_EQ(finishes, 0);
    // The welcome slide is not counted, so slide index 2 is also page 2 of the four.
    EXPECT_EQ(VellOnboardingTourModel::pageDotLabel(2), "Page 2 of 4");
}

TEST_F(OnboardingTourModelTest, ASecondPressWithinTheLockIsIgnoredEvenAfterADotForTheCurrentSlide) {
    tour.appear();
    tour.handlePrimaryAction();
    // Slide 1 already offers "Get Started", so without the lock a double press on Continue would
    // end the tour at once.
    tour.handlePrimaryAction();
    EXPECT_EQ(finishes, 0) << "within 0.4 s of Continue";
    // At 399 ms the dot is still ignored; one millisecond later the lock is open.
    time.advance(399ms);
    tour.navigate(3);
    EXPECT_EQ(tour.currentSlide().get(), 1);
    time.advance(1ms);
    tour.navigate(1);
    EXPECT_TRUE(tour.isNavigating()) << "a dot for the slide on screen still takes the lock";
    // Refused because the dot for slide 1 took a new lock of 400 ms although it moved nothing.
    tour.navigate(3);
    EXPECT_EQ(tour.currentSlide().get(), 1);
    time.advance(400ms);
    tour.handlePrimaryAction();
    EXPECT_EQ(finishes, 1);
}

// Walks slides 1, 2, 3, 4 and back to 1, never to the welcome at 0. Each step is checked one
// millisecond early and then on time, so a delay that is off either way fails.
TEST_F(OnboardingTourModelTest, FeatureSlidesAdvanceAfterTheirDelaysAndLoopPastTheWelcome) {
    tour.appear();
    tour.handlePrimaryAction();
    const struct {
        Duration delay;
        int next;
    } steps[] = {{3000ms, 2}, {3800ms, 3}, {3000ms, 4}, {3700ms, 1}};
    for (const auto& step : steps) {
        const int before = tour.currentSlide().get();
        time.advance(step.delay - 1ms);
        EXPECT_EQ(tour.currentSlide().get(), before);
        time.advance(1ms);
        EXPECT_EQ(tour.currentSlide().get(), step.next);
    }
}

TEST_F(OnboardingTourModelTest, PlayingWithAMockupRestartsTheCountdownAndEachSlideRestartsItsModel) {
    tour.appear();
    tour.handlePrimaryAction();
    time.advance(2900ms);
    // The countdown starts over at 2.9 s, so slide 2 comes at 5.9 s and not at 3 s; 2999 ms later
    // the first slide must still be up.
    tour.scheduleAutoAdvance();
    time.advance(2999ms);
    EXPECT_EQ(tour.currentSlide().get(), 1);
    time.advance(1ms);
    EXPECT_EQ(tour.currentSlide().get(), 2);
    EXPECT_EQ(tour.appearanceModel.styleIndex().get(), 0) << "restarted as its slide became current";
    // Well short of the 3.8 s that slide 2 lasts, so the style has changed within the slide.
    time.advance(1100ms);
    EXPECT_EQ(tour.appearanceModel.styleIndex().get(), 1);
}

TEST_F(OnboardingTourModelTest, LeavingTheScreenStopsTheAdvance) {
    tour.appear();
    tour.handlePrimaryAction();
    tour.cancelTasks();
    time.advance(10s);
    EXPECT_EQ(tour.currentSlide().get(), 1);
}

class OnboardingTourViewTest : public sim::test::SimulatedMacTest {
protected:
    template <class Widget = QPushButton>
    Widget& part(const QString& name) const {
        // A missing part throws with its name, which fails the test plainly instead of through a
        // null pointer.
        auto* found = view.findChild<Widget*>(name);
        if (!found) throw std::runtime_error("no " + name.toStdString());
        return *found;
    }

    // The tour's tasks, cancelled by its end, finish on the loop.
    void TearDown() override {
        shown.reset();
        time.runUntilIdle();
    }

    QApplication& application = test::offscreenApplication();
    int finishes = 0;
    std::optional<VellOnboardingTour> shown{std::in_place, platform.host(), [this] { ++finishes; }};
    VellOnboardingTour& view = *shown;
};

TEST_F(OnboardingTourViewTest, ReturnPressesThePrimaryButtonAndTheDotsAppearOnTheFeatureSlides) {
    view.resize(608, 480);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(part<QStackedWidget>("tourMockups").height(), 272);
    EXPECT_EQ(part("tourPrimaryButton").size(), QSize(140, 34));
    EXPECT_EQ(part("tourPrimaryButton").text(), "Continue");
    EXPECT_FALSE(part("tourPageDot1").isVisible());
    EXPECT_EQ(part<QLabel>("tourTitle").text(), "Welcome to Vell");

    view.activateWindow();
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(part<QLabel>("tourTitle").text(), "Menu Bar Management");
    EXPECT_EQ(part("tourPrimaryButton").text(), "Get Started");
    EXPECT_TRUE(part("tourPageDot1").isVisible());
    EXPECT_EQ(part("tourPageDot4").accessibleName(), "Page 4 of 4");
    EXPECT_EQ(part("tourPageDot1").size(), QSize(18, 18));

    // The Return above took the lock, so the dot would be ignored before these 400 ms are over.
    // The same wait is needed again before the last Return.
    time.advance(400ms);
    QTest::mouseClick(&part("tourPageDot4"), Qt::LeftButton);
    EXPECT_EQ(part<QLabel>("tourTitle").text(), "Profiles");
    time.advance(400ms);
    // "Get Started" ends the tour from any feature slide, here the last one.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(finishes, 1);
}

}  // namespace
}  // namespace vell
