/*
 * Tests a slider in three layers: the model's arithmetic, its fading label on a virtual clock, and
 * the drawn widget on a simulated Mac. A position, key or drag becomes a proposed value, which the
 * model constrains to its bounds and steps and writes through a binding to a value the test keeps,
 * with each write recorded. The widget tests send Qt events to the slider and read back the stored
 * value, the labels' geometry or single pixels of a grabbed image. The appearance test builds its
 * expected colours from the palette and the model's current opacity.
 */
#include "Simulator/Protocol/CallNames.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Kit/ZelSliderModel.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// A slider's value as its caller keeps it, with every write recorded.
struct StoredValue {
    double value = 0;
    std::vector<double> written;

    ViewBinding<double> binding() {
        // The functions capture this object, so it must outlive the model and stay in place. An
        // unwanted write shows in the record even when it leaves the value the same.
        return {[this] { return value; }, [this](double next) { written.push_back(value = next); }};
    }
};

bool onWholeSteps(double value, double lower, double step) {
    // Counting steps in doubles is inexact: 0.35 / 0.05 can come out just under 7, so a small
    // tolerance replaces equality.
    const double steps = (value - lower) / step;
    return std::abs(steps - std::round(steps)) < 1e-9;
}

// The models live on the main actor.
class ZelSliderModelTest : public VirtualTimeFixture {};

TEST_F(ZelSliderModelTest, ValuesStayWithinTheBoundsAndWithAStepOnWholeStepsFromTheLowerBound) {
    StoredValue stored;
    const ZelSliderModel stepped(stored.binding(), {0, 1}, 0.05);
    const ZelSliderModel offset(stored.binding(), {0.1, 1}, 0.25);
    const ZelSliderModel continuous(stored.binding(), {0, 1});
    // Steps count from the lower bound: 0.33 is 6.6 steps of 0.05 and becomes 7, or 0.35. From 0.1
    // in steps of 0.25, a proposed 1 is 3.6 steps; a fourth would give 1.1, past the upper bound,
    // so the last whole step, 0.85, is taken. NaN falls to the lower bound.
    const struct {
        const ZelSliderModel& model;
        double proposed;
        double expected;
    } cases[] = {
        {stepped, 0.33, 0.35},  {stepped, 0.324, 0.3},  {stepped, -3, 0},     {stepped, 7, 1},
        {stepped, NAN, 0},      {offset, 0.3, 0.35},    {offset, 1, 0.85},    {offset, 0, 0.1},
        {continuous, 0.333, 0.333}, {continuous, 1.5, 1}, {continuous, -0.1, 0},
    };
    for (const auto& [model, proposed, expected] : cases) {
        SCOPED_TRACE(proposed);
        const double value = model.constrained(proposed);
        EXPECT_NEAR(value, expected, 1e-9);
        EXPECT_GE(value, model.bounds().lower);
        EXPECT_LE(value, model.bounds().upper);
        if (model.step()) {
            EXPECT_TRUE(onWholeSteps(value, model.bounds().lower, *model.step()));
        }
    }
}

TEST_F(ZelSliderModelTest, TapsWheelAndKeysMoveTheValueAndAReversedBarFillsFromTheRight) {
    StoredValue stored{0.5};
    ZelSliderModel model(stored.binding(), {0, 1}, 0.05);
    // On a bar 200 wide, 50 gives 0.25, or 0.75 when reversed. 199 gives 0.995, which the step
    // rounds to 1, and positions off the bar are clamped.
    const struct {
        double x;
        double leading;
        double reversed;
    } taps[] = {{0, 0, 1}, {50, 0.25, 0.75}, {199, 1, 0}, {-10, 0, 1}, {300, 1, 0}};
    ZelSliderModel mirrored(stored.binding(), {0, 1}, 0.05, true);
    for (const auto& [x, leading, reversed] : taps) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(model.valueAt(x, 200), leading, 1e-9);
        EXPECT_NEAR(mirrored.valueAt(x, 200), reversed, 1e-9);
    }
    EXPECT_NEAR(model.valueMovedBy(1), 0.55, 1e-9);
    EXPECT_NEAR(model.valueMovedBy(-3), 0.35, 1e-9);
    EXPECT_NEAR(ZelSliderModel(stored.binding(), {0, 10}).valueMovedBy(1), 0.6, 1e-9) << "a hundredth of the range";
    model.propose(0.5);
    EXPECT_TRUE(stored.written.empty()) << "an unchanged value is not written";
    model.propose(0.62);
    EXPECT_THAT(stored.written, ElementsAre(::testing::DoubleNear(0.6, 1e-9)));
    EXPECT_NEAR(model.fillFraction(), 0.6, 1e-9);
    // With equal bounds the fraction would divide by zero; it is 0 instead.
    EXPECT_EQ(ZelSliderModel(stored.binding(), {1, 1}).fillFraction(), 0) << "an empty range";
}

// Without tracking, a drag shows where it is but writes only where it lands; keys and taps outside a drag write
// at once, and a drag back to where it began writes nothing.
TEST_F(ZelSliderModelTest, WithoutTrackingADragWritesOnlyWhereItLands) {
    StoredValue stored{50};
    ZelSliderModel model(stored.binding(), {0, 100}, 1);
    model.setTracking(false);
    model.setDragging(true);
    model.propose(61.2);
    model.propose(64);
    EXPECT_TRUE(stored.written.empty());
    EXPECT_EQ(model.value(), 64);
    EXPECT_NEAR(model.fillFraction(), 0.64, 1e-9);
    // Ending the drag writes the last proposed value once; the 61 passed on the way is never
    // written.
    model.setDragging(false);
    EXPECT_THAT(stored.written, ElementsAre(64));

    model.propose(model.valueMovedBy(1));
    EXPECT_THAT(stored.written, ElementsAre(64, 65)) << "a key outside a drag";
    model.setDragging(true);
    // The value at the start of this drag is the stored 65, so proposing 65 again leaves nothing
    // to write at the end.
    model.propose(80);
    model.propose(65);
    model.setDragging(false);
    EXPECT_THAT(stored.written, ElementsAre(64, 65)) << "back where it began";
}

TEST_F(ZelSliderModelTest, TheFillIsFullWhileFocusedAndTheScaleShowsOnlyThen) {
    StoredValue stored;
    ZelSliderModel model(stored.binding(), {0, 1});
    const auto now = ContinuousClock::now();
    const struct {
        bool hovered, dragging, scrolling;
        double fill;
    } cases[] = {{false, false, false, 0.8}, {true, false, false, 1}, {false, true, false, 1}, {false, false, true, 1}};
    // All three states are set in each round, so none carries over from the case before. One of
    // them alone is enough to raise the fill's opacity to 1 and show the scale.
    for (const auto& [hovered, dragging, scrolling, fill] : cases) {
        model.setHovered(hovered, now);
        model.setDragging(dragging);
        model.setScrolling(scrolling);
        EXPECT_EQ(model.fillOpacity(), fill);
        EXPECT_EQ(model.showsScale(), fill == 1);
    }
}

class ZelSliderLabelFadeTest : public VirtualTimeFixture {};

TEST_F(ZelSliderLabelFadeTest, TheLabelRowEasesBetweenItsOpacitiesIn150MsOrAtOnceWithReduceMotion) {
    StoredValue stored;
    ZelSliderModel model(stored.binding(), {0, 1});
    EXPECT_EQ(model.labelOpacity(ContinuousClock::now()), 0.45);
    // The fade runs from 0.45 to 0.65, counted from the time given here. At 75 ms, half of 150,
    // the easing has covered half of the 0.2, giving 0.55; at 149 ms it still runs, and at 150 it
    // has ended.
    model.setHovered(true, ContinuousClock::now());
    EXPECT_EQ(model.labelOpacity(ContinuousClock::now()), 0.45);
    time.advance(75ms);
    EXPECT_NEAR(model.labelOpacity(ContinuousClock::now()), 0.55, 1e-9) << "half way, eased";
    time.advance(74ms);
    EXPECT_TRUE(model.isLabelFading(ContinuousClock::now()));
    EXPECT_LT(model.labelOpacity(ContinuousClock::now()), 0.65);
    time.advance(1ms);
    EXPECT_FALSE(model.isLabelFading(ContinuousClock::now()));
    EXPECT_EQ(model.labelOpacity(ContinuousClock::now()), 0.65);

    model.setReduceMotion(true);
    model.setHovered(false, ContinuousClock::now());
    EXPECT_FALSE(model.isLabelFading(ContinuousClock::now()));
    EXPECT_EQ(model.labelOpacity(ContinuousClock::now()), 0.45) << "at once";
}

// The slider on a simulated Mac, which tells it the person's reduce-motion option, drawn offscreen.
class ZelSliderTest : public sim::test::SimulatedMacTest {
protected:
    void layOut(QWidget& widget) {
        // The fixed width of 200 lets the tests turn a position into a value directly: 150 / 200
        // is 0.75.
        widget.resize(200, ZelSlider::kHeight);
        widget.show();
        QCoreApplication::processEvents();
    }

    QApplication& application = offscreenApplication();
    StoredValue stored{0.5};
    ZelSliderModel model{stored.binding(), {0, 1}, 0.05};
};

TEST_F(ZelSliderTest, ATapSetsTheValueThereEvenOnTheLabelRowWhichTakesNoClicks) {
    ZelSlider slider(model, {"50%", true, "%"}, platform.host());
    layOut(slider);
    EXPECT_EQ(slider.height(), 24);
    EXPECT_TRUE(slider.labelRow()->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QPoint onLabel = slider.valueLabel()->geometry().center();
    EXPECT_EQ(slider.childAt(onLabel), nullptr) << "the click reaches the bar";
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(150, 12));
    EXPECT_NEAR(stored.value, 0.75, 1e-9);
    // The label stands at the left end, so a click in its middle lands below 0.2. Only a range is
    // checked, as the label's width depends on the font.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, onLabel);
    EXPECT_TRUE(onWholeSteps(stored.value, 0, 0.05));
    EXPECT_LT(stored.value, 0.2);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(stored.value, 1);
    QTest::keyClick(&slider, Qt::Key_Left);
    EXPECT_NEAR(stored.value, 0.95, 1e-9);
    EXPECT_EQ(slider.valueText()->text(), ZelSlider::formattedValue(stored.value));
}

TEST_F(ZelSliderTest, TheValueLabelLeadsAndTheValueThenItsUnitTrailAndReversedMirrorsOnlyThePlaces) {
    ZelSlider plain(model, {"Opacity", true, "%"}, platform.host());
    layOut(plain);
    EXPECT_EQ(plain.valueLabel()->geometry().left(), 8);
    // QRect's right edge is the last pixel inside, left + width - 1, hence the extra 1: an inset
    // of 8 from a width of 200 ends at 191.
    EXPECT_EQ(plain.unitText()->geometry().right(), 200 - 8 - 1);
    EXPECT_EQ(plain.unitText()->geometry().left() - plain.valueText()->geometry().right() - 1, 4);

    StoredValue lowest{0};
    ZelSliderModel mirroredModel(lowest.binding(), {0, 1}, 0.05, true);
    ZelSlider mirrored(mirroredModel, {"Opacity", true, "%"}, platform.host());
    mirrored.setAttribute(Qt::WA_TranslucentBackground);
    layOut(mirrored);
    EXPECT_EQ(mirrored.valueLabel()->geometry().right(), 200 - 8 - 1);
    EXPECT_EQ(mirrored.valueText()->geometry().left(), 8);
    EXPECT_LT(mirrored.valueText()->geometry().left(), mirrored.unitText()->geometry().left());
    EXPECT_EQ(mirrored.valueLabel()->text(), "Opacity") << "texts are never mirrored";
    // Reads the accent loosely, as much blue with little red, and grabs the slider anew at each
    // call so that it sees the latest state.
    const auto accentAt = [&](int x) { return mirrored.grab().toImage().pixelColor(x, 12).blue() > 200 &&
                                              mirrored.grab().toImage().pixelColor(x, 12).red() < 100; };
    EXPECT_FALSE(accentAt(190)) << "no fill at the lowest value";
    // 100 of 200 gives 0.5, so the fill covers the right half: 190 lies in it and 10 does not.
    QTest::mouseClick(&mirrored, Qt::LeftButton, {}, QPoint(100, 12));
    EXPECT_TRUE(accentAt(190)) << "fills from the right edge";
    EXPECT_FALSE(accentAt(10));

    ZelSlider bare(model, {"Opacity", false, "%"}, platform.host());
    EXPECT_EQ(bare.valueText(), nullptr);
    EXPECT_EQ(bare.unitText(), nullptr);
}

// `top` laid over `under` at its own alpha, as the painter blends them.
QColor blended(QColor top, QColor under) {
    // Each channel moves from the lower colour towards the upper by the upper's alpha: 200 over
    // 100 at 0.5 gives 150. The result is opaque, and the lower colour's own alpha is not
    // considered.
    const auto channel = [&](int over, int below) {
        return static_cast<int>(std::lround(below + top.alphaF() * (over - below)));
    };
    return QColor(channel(top.red(), under.red()), channel(top.green(), under.green()),
                  channel(top.blue(), under.blue()));
}

// The bar's glass, its fill and its label take their window's appearance at each switch of it: the glass a wash of
// the window's light shade, the fill the accent's dark value on the dark window, where the light one stood, and the
// label's ink light on the dark window and dark on the light one.
TEST_F(ZelSliderTest, TheGlassTheFillAndTheLabelTakeTheirWindowsAppearanceAtEachSwitch) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* slider = new ZelSlider(model, {"default", false, std::nullopt}, platform.host());
    column->addWidget(slider);
    window.resize(200, ZelSlider::kHeight);
    window.show();
    QCoreApplication::processEvents();
    // Half filled and 200 wide, the slider's fill ends at 100, so the samples at 90 and 150 below
    // fall on the fill and on bare glass. The test stops here if that does not hold.
    ASSERT_EQ(model.fillFraction(), 0.5);
    const auto near = [](QColor drawn, QColor expected) {
        return std::abs(drawn.red() - expected.red()) <= 2 && std::abs(drawn.green() - expected.green()) <= 2 &&
               std::abs(drawn.blue() - expected.blue()) <= 2;
    };
    for (const SystemAppearance shown : {SystemAppearance::light, SystemAppearance::dark, SystemAppearance::light}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        QCoreApplication::processEvents();
        const QColor ground = window.palette().color(QPalette::Window);
        const QColor glass = test::drawnAt(window, *slider, {150, 12});
        const QColor fill = test::drawnAt(window, *slider, {90, 12});
        const QColor expectedGlass =
            blended(labelColors::withOpacity(window.palette().color(QPalette::Light), 150 / 255.0), ground);
        EXPECT_TRUE(near(glass, expectedGlass)) << glass.name().toStdString() << " for "
                                                << expectedGlass.name().toStdString();
        // At rest or under the offscreen pointer, whichever the slider is.
        const QColor expectedFill = blended(
            labelColors::withOpacity(labelColors::inAppearance(labelColors::accent, dark), model.fillOpacity()), glass);
        EXPECT_TRUE(near(fill, expectedFill)) << fill.name().toStdString() << " for "
                                              << expectedFill.name().toStdString();
        const QImage drawn = window.grab().toImage();
        // The grabbed image is in device pixels, so the label's place and size are scaled by its
        // pixel ratio before single pixels are read.
        const QRect label(slider->valueLabel()->mapTo(&window, QPoint(0, 0)) * drawn.devicePixelRatio(),
                          slider->valueLabel()->size() * drawn.devicePixelRatio());
        // Glyph edges blend into the fill, so the most extreme pixel stands for the ink: the
        // lightest on the dark window, the darkest on the light one. Starting from the fill gives
        // a difference of 0 when nothing stands out.
        int inkLightness = fill.lightness();
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x) {
                const int lightness = drawn.pixelColor(x, y).lightness();
                inkLightness = dark ? std::max(inkLightness, lightness) : std::min(inkLightness, lightness);
            }
        }
        EXPECT_GT(std::abs(inkLightness - fill.lightness()), 32) << "the label's ink stands apart from the fill";
    }
}

// The value text must not jitter as the value changes: every digit the locale writes takes the same advance.
TEST_F(ZelSliderTest, TheValueIsWrittenInDigitsOfOneWidth) {
    ZelSlider slider(model, {"Opacity", true, "%"}, platform.host());
    const QFontMetricsF metrics(slider.valueText()->font());
    const double zeroWidth = metrics.horizontalAdvance(QLocale().toString(0));
    for (int digit = 1; digit <= 9; ++digit) {
        SCOPED_TRACE(digit);
        EXPECT_EQ(metrics.horizontalAdvance(QLocale().toString(digit)), zeroWidth);
    }
    // 0.11 and 0.88 differ only in their digits, narrow ones against wide ones in many fonts, so
    // the texts as a whole must be equally wide.
    EXPECT_EQ(metrics.horizontalAdvance(ZelSlider::formattedValue(0.11)),
              metrics.horizontalAdvance(ZelSlider::formattedValue(0.88)));
}

// A slider has no size of its own: in a titled row, under a description and in a titled row under one, it takes
// the width its row leaves it, where a size hint of nothing left it none.
TEST_F(ZelSliderTest, ASliderTakesTheWidthItsRowLeavesItWhereverItStands) {
    const auto titledRow = [](QWidget* control) {
        auto* row = new QWidget;
        layOutControlRow(*row, "Opacity", control);
        return row;
    };
    const struct {
        const char* placement;
        std::function<QWidget*(QWidget*)> around;
    } placements[] = {
        {"titled row", titledRow},
        {"under a description", [](QWidget* control) { return new AnnotationView(control, "What it does."); }},
        {"titled row under a description",
         [&](QWidget* control) { return new AnnotationView(titledRow(control), "What it does."); }},
    };
    for (const auto& [placement, around] : placements) {
        SCOPED_TRACE(placement);
        // A new slider is made for each placement, because it becomes part of the form and is
        // deleted with it at the end of the round.
        auto* slider = new ZelSlider(model, {"50%", false, std::nullopt}, platform.host());
        QWidget form;
        auto* column = new QVBoxLayout(&form);
        column->addWidget(around(slider));
        form.resize(600, 200);
        form.show();
        QCoreApplication::processEvents();
        EXPECT_GT(slider->width(), 400) << "of the form's 600";
        EXPECT_EQ(slider->height(), ZelSlider::kHeight);
    }
}

TEST_F(ZelSliderTest, WithReduceMotionTheLabelRowBrightensAtOnceAsThePointerComesAndGoes) {
    ZelSlider slider(model, {"Opacity", false, std::nullopt}, platform.host());
    layOut(slider);
    EXPECT_EQ(slider.labelRowOpacity(), 0.45);
    // The option is switched at the simulated Mac and reaches the slider once settled, so the test
    // covers the whole way and not only the model's setter.
    ASSERT_TRUE(vell.call(sim::callNames::control::setReduceMotion, {{"reduceMotion", true}}).ok());
    settle();
    // The events are sent straight to the slider, and no time passes between them and the checks,
    // so a fade would still show the old opacity.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&slider, &enter);
    EXPECT_EQ(slider.labelRowOpacity(), 0.65);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&slider, &leave);
    EXPECT_EQ(slider.labelRowOpacity(), 0.45);
}

}  // namespace
}  // namespace vell::test
