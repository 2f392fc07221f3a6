/*
 * Checks the menu bar shape picker, first through its model and then as widgets laid out
 * offscreen. The stored shape kind decides how many example bars and margin sliders there are, and
 * the margins decide the gaps around each bar. Writes take two paths: the kind and the margins
 * reach the stored configuration at once, while end cap changes are posted and arrive when the
 * loop next runs. Tests of caps must therefore run the loop before looking at the result. The
 * remaining tests cover the cap choices, how looks compare, and the turned symbol images.
 */
#include "Vell/UI/Appearance/MenuBarShapePicker.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "tests/Vell/MenuBar/AppearanceEditorFixture.h"

#include <gmock/gmock.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Configuration = MenuBarAppearanceConfigurationV2;

constexpr MenuBarFullShapeInfo kRoundRound{MenuBarEndCap::round, MenuBarEndCap::round};
constexpr MenuBarFullShapeInfo kSquareRound{MenuBarEndCap::square, MenuBarEndCap::round};
constexpr MenuBarFullShapeInfo kRoundSquare{MenuBarEndCap::round, MenuBarEndCap::square};
constexpr MenuBarFullShapeInfo kSquareSquare{MenuBarEndCap::square, MenuBarEndCap::square};

// The three default margins differ, so a gap of 3, 4 or 6 tells which margin it came from.
Configuration shapeOfKind(MenuBarShapeKind kind, double left = 3, double right = 4, double notch = 6) {
    Configuration configuration = Configuration::defaultConfiguration();
    configuration.shapeKind = kind;
    configuration.leftMargin = left;
    configuration.rightMargin = right;
    configuration.notchMargin = notch;
    return configuration;
}

// Keeps the order of the sliders, so comparing the result also checks that the notch margin sits
// between the left and the right one.
std::vector<std::string> sliderTitles(const MenuBarShapePickerModel& model) {
    std::vector<std::string> titles;
    for (const MenuBarMarginSlider& slider : model.sliders()) titles.push_back(slider.title);
    return titles;
}

// Cap writes are posted to the main loop, which the fixture's virtual time runs.
class MenuBarShapePickerModelTest : public VirtualTimeFixture {
protected:
    // Declared before the model, whose binding refers to it; members are built in this order and
    // destroyed in reverse.
    RecordedValue<Configuration> stored{shapeOfKind(MenuBarShapeKind::noShape)};
    MenuBarShapePickerModel model{stored.binding()};
};

TEST_F(MenuBarShapePickerModelTest, TheKindDecidesTheBarsTheSlidersAndTheirSpacing) {
    const struct {
        MenuBarShapeKind kind;
        std::size_t bars;
        std::vector<std::string> sliders;
        double spacing;
    } cases[] = {
        {MenuBarShapeKind::noShape, 0, {}, 17},
        {MenuBarShapeKind::full, 1, {"Left margin", "Right margin"}, 17},
        {MenuBarShapeKind::split, 2, {"Left margin", "Right margin"}, 17},
        {MenuBarShapeKind::notch, 2, {"Left margin", "Notch margin", "Right margin"}, 8},
    };
    for (const auto& [kind, bars, sliders, spacing] : cases) {
        // The model is not rebuilt for each row: it has to read the kind through its binding at
        // each call.
        stored.value = shapeOfKind(kind);
        EXPECT_EQ(model.bars().size(), bars) << static_cast<int>(kind);
        EXPECT_EQ(sliderTitles(model), sliders) << static_cast<int>(kind);
        // Without sliders there is nothing to space, so the 17 in the noShape row is not checked.
        if (!sliders.empty()) {
            EXPECT_EQ(model.sliderSpacing(), spacing) << static_cast<int>(kind);
        }
        for (const MenuBarMarginSlider& slider : model.sliders()) {
            EXPECT_EQ(slider.reversed, slider.title == "Right margin") << slider.title;
        }
    }
}

TEST_F(MenuBarShapePickerModelTest, TheExamplesKeepGapsOfTheMarginsAndOnTheNotchSideOfTheNotchMargin) {
    // The outer lists have one entry per bar, the inner ones the gaps on that side. With margins
    // 3, 4 and 6 the notch shape gives its first bar 3 before and 6 after, and its second bar 6
    // before and 4 after. A margin of 0 leaves no entry at all rather than a gap of 0, as the
    // empty list in the first row shows.
    const struct {
        const char* what;
        Configuration configuration;
        std::vector<std::vector<double>> before;
        std::vector<std::vector<double>> after;
    } cases[] = {
        {"full: the notch margin plays no part", shapeOfKind(MenuBarShapeKind::full, 0, 15, 6), {{}}, {{15}}},
        {"split: no gap between the bars", shapeOfKind(MenuBarShapeKind::split), {{3}, {}}, {{}, {4}}},
        {"notch: the notch margin on the inner sides", shapeOfKind(MenuBarShapeKind::notch), {{3}, {6}}, {{6}, {4}}},
        {"notch without margins", shapeOfKind(MenuBarShapeKind::notch, 0, 0, 0), {{}, {}}, {{}, {}}},
        {"a negative notch margin is none", shapeOfKind(MenuBarShapeKind::notch, 0, 0, -5), {{}, {}}, {{}, {}}},
    };
    for (const auto& [what, configuration, before, after] : cases) {
        stored.value = configuration;
        const std::vector<MenuBarShapeBar> bars = model.bars();
        ASSERT_EQ(bars.size(), before.size()) << what;
        for (std::size_t index = 0; index < bars.size(); ++index) {
            EXPECT_EQ(bars[index].look.gapsBefore(), before[index]) << what << " bar " << index;
            EXPECT_EQ(bars[index].look.gapsAfter(), after[index]) << what << " bar " << index;
        }
    }
}

TEST_F(MenuBarShapePickerModelTest, CapChangesAreWrittenByALaterTaskTheNotchsHalvesOneAfterTheOther) {
    stored.value = shapeOfKind(MenuBarShapeKind::full);
    stored.value.fullShapeInfo = kRoundRound;
    model.bars()[0].info.set(kSquareRound);
    EXPECT_THAT(stored.written, IsEmpty()) << "nothing is written while the view is evaluated";
    time.runUntilIdle();
    ASSERT_EQ(stored.written.size(), 1u);
    EXPECT_EQ(stored.value.fullShapeInfo, kSquareRound);

    // Clearing the record lets the next size check count the writes of this shape alone. The
    // direct assignments that follow are not recorded as writes.
    stored.written.clear();
    stored.value = shapeOfKind(MenuBarShapeKind::split);
    stored.value.splitShapeInfo = {kRoundRound, kRoundRound};
    // A split shape is stored in one write that carries both halves, with the leading one
    // unchanged.
    model.bars()[1].info.set(kSquareSquare);
    time.runUntilIdle();
    ASSERT_EQ(stored.written.size(), 1u);
    EXPECT_EQ(stored.value.splitShapeInfo, (MenuBarSplitShapeInfo{kRoundRound, kSquareSquare}));

    stored.written.clear();
    stored.value = shapeOfKind(MenuBarShapeKind::notch);
    stored.value.notchShapeInfo = {kRoundRound, kRoundRound};
    // Both changes are made before either is written, so the second still carries a round leading
    // half. The four writes set leading square-round, trailing round-round, leading round-round
    // and trailing square-square. The last change therefore wins and the first bar ends up round
    // again.
    model.bars()[0].info.set(kSquareRound);
    model.bars()[1].info.set(kSquareSquare);
    EXPECT_THAT(stored.written, IsEmpty());
    time.runUntilIdle();
    ASSERT_EQ(stored.written.size(), 4u) << "each change writes the leading half, then the trailing half";
    EXPECT_EQ(stored.written[0].notchShapeInfo, (MenuBarNotchShapeInfo{kSquareRound, kRoundRound}));
    EXPECT_EQ(stored.written[1].notchShapeInfo, (MenuBarNotchShapeInfo{kSquareRound, kRoundRound}));
    EXPECT_EQ(stored.written[3].notchShapeInfo, (MenuBarNotchShapeInfo{kRoundRound, kSquareSquare}))
        << "each change carries the halves it was given, as the view saw them";
}

TEST_F(MenuBarShapePickerModelTest, TheKindAndTheMarginsAreWrittenAtOnce) {
    model.kind().set(MenuBarShapeKind::notch);
    ASSERT_EQ(stored.written.size(), 1u);
    // The kind must already be stored as notch here, or there would be no three sliders to set.
    // One write for the kind and one for each slider make the four counted below.
    for (const MenuBarMarginSlider& slider : model.sliders()) slider.value.set(9);
    EXPECT_EQ(stored.written.size(), 4u);
    EXPECT_EQ(stored.value.leftMargin, 9);
    EXPECT_EQ(stored.value.notchMargin, 9);
    EXPECT_EQ(stored.value.rightMargin, 9);
}

TEST(MenuBarShapePickerChoices, RoundIsOnTheOuterSideOfBothPickers) {
    // Flattens each choice into a tuple, so one comparison covers order, texts, symbol and
    // rotation, and a failure prints the values.
    const auto describe = [](HorizontalEdge edge) {
        std::vector<std::tuple<MenuBarEndCap, std::string, std::string, double>> found;
        for (const auto& choice : MenuBarShapePickerModel::endCapChoices(edge)) {
            found.emplace_back(choice.endCap, choice.tooltip, choice.symbolName, choice.rotation);
        }
        return found;
    };
    EXPECT_THAT(describe(HorizontalEdge::leading),
                ElementsAre(std::make_tuple(MenuBarEndCap::round, "Round Cap", "button.roundedtop.horizontal.fill", 90),
                            std::make_tuple(MenuBarEndCap::square, "Square Cap", "square.fill", 0)));
    EXPECT_THAT(describe(HorizontalEdge::trailing),
                ElementsAre(std::make_tuple(MenuBarEndCap::square, "Square Cap", "square.fill", 0),
                            std::make_tuple(MenuBarEndCap::round, "Round Cap", "button.roundedtop.horizontal.fill",
                                            -90)));
}

TEST(MenuBarShapePickerChoices, ALookWithANaNMarginNeverMatches) {
    const MenuBarShapeBarLook look{kRoundRound, 2, 3, 0, HorizontalEdge::trailing};
    EXPECT_EQ(look, look);
    MenuBarShapeBarLook unknown = look;
    unknown.leftMargin = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so a look holding one differs even from itself; comparing the same
    // object twice is intended. Code that skips work for equal looks cannot skip it for this one.
    EXPECT_NE(unknown, unknown);
    MenuBarShapeBarLook otherEdge = look;
    otherEdge.notchEdge = HorizontalEdge::leading;
    EXPECT_NE(look, otherEdge);
}

// The turned symbols need the process's QApplication for their drawing.
TEST(MenuBarShapePickerImages, TheRoundCapIsTurnedSoItsRoundSideFacesOutwards) {
    offscreenApplication();
    // Held by reference because the address matters: a second request with the same name and angle
    // has to return the same image object, not an equal copy.
    const QImage& leading = rotatedSymbolImage("button.roundedtop.horizontal.fill", 90);
    const QImage& trailing = rotatedSymbolImage("button.roundedtop.horizontal.fill", -90);
    ASSERT_FALSE(leading.isNull());
    EXPECT_EQ(leading.width(), leading.height());
    EXPECT_EQ(&leading, &rotatedSymbolImage("button.roundedtop.horizontal.fill", 90)) << "made once per angle";
    // The button's round top, turned counter-clockwise, faces left: its left corners are cut, its right ones not;
    // turned clockwise, the other way round.
    const int side = leading.width();
    // Sample points near the top edge, mirrored about the middle. For an image 32 wide they are
    // row 3 and columns 8 and 23, each 8 pixels in from its side.
    const int top = side / 16 + 1;
    const int left = side * 4 / 16;
    const int right = side * 12 / 16 - 1;
    // Alpha runs from 0 to 255. Below 64 counts as cut away and above 128 as filled, so a smoothed
    // edge need not match an exact value.
    EXPECT_LT(qAlpha(leading.pixel(left, top)), 64);
    EXPECT_GT(qAlpha(leading.pixel(right, top)), 128);
    EXPECT_GT(qAlpha(trailing.pixel(left, top)), 128);
    EXPECT_LT(qAlpha(trailing.pixel(right, top)), 64);
    EXPECT_FALSE(rotatedSymbolImage("square.fill", 0).isNull());
    EXPECT_TRUE(rotatedSymbolImage("no.such.symbol", 90).isNull());
}

// The picker laid out offscreen on the simulated Mac; the test's owner refreshes it after each write.
class MenuBarShapePickerTest : public AppearanceEditorTest {
protected:
    MenuBarShapePickerTest() {
        // Runs after a write through the binding, not after a direct assignment to stored.value;
        // tests that assign must call refresh() themselves.
        stored.afterWrite = [this] { picker.refresh(); };
        window.setGeometry(100, 100, 500, 300);
        (new QHBoxLayout(&window))->addWidget(&picker);
        window.show();
        settleAll();
    }

    // Finds the segment by the number in its endCap property, since all segments share one object
    // name. Returns null when no segment has that cap. The bar must have a child with the picker's
    // name, because that lookup is not checked.
    QToolButton* segment(MenuBarShapeBarView& bar, const char* picker, MenuBarEndCap endCap) {
        for (auto* found : bar.findChild<QWidget*>(picker)->findChildren<QToolButton*>("endCapSegment")) {
            if (found->property("endCap").toInt() == static_cast<int>(endCap)) return found;
        }
        return nullptr;
    }

    RecordedValue<Configuration> stored{shapeOfKind(MenuBarShapeKind::noShape)};
    // The layout makes the picker a child of this window, though both are members. The picker must
    // stay declared after the window: it is then destroyed first and leaves its parent, where the
    // other order would have the window delete a member.
    QWidget window;
    MenuBarShapePicker picker{stored.binding(), platform.host()};
};

TEST_F(MenuBarShapePickerTest, WithoutAShapeOnlyTheKindAndTheTextShow) {
    EXPECT_TRUE(picker.noShapeText()->isVisible());
    EXPECT_EQ(picker.noShapeText()->text(), "No shape kind selected");
    EXPECT_EQ(picker.findChild<QWidget*>("shapeKindPicker")->findChild<QLabel*>("rowTitle")->text(), "Shape Kind");
    EXPECT_TRUE(picker.barViews().empty());
    EXPECT_EQ(picker.slidersRow(), nullptr);
}

TEST_F(MenuBarShapePickerTest, ANotchShapeShowsTwoBarsAndThreeSlidersAndItsCapsAreWrittenLater) {
    stored.value = shapeOfKind(MenuBarShapeKind::notch);
    stored.value.notchShapeInfo = {kRoundRound, kRoundRound};
    // The direct assignment above does not trigger afterWrite, so the bars and sliders appear
    // through this call.
    picker.refresh();
    settleAll();
    EXPECT_FALSE(picker.noShapeText()->isVisible());
    ASSERT_EQ(picker.barViews().size(), 2u);
    // Widgets of the kit without their own meta-object are found by name alone.
    auto* notchMargin = static_cast<ZelSlider*>(picker.slidersRow()->findChild<QWidget*>("Notch margin"));
    auto* rightMargin = static_cast<ZelSlider*>(picker.slidersRow()->findChild<QWidget*>("Right margin"));
    ASSERT_NE(picker.slidersRow()->findChild<QWidget*>("Left margin"), nullptr);
    ASSERT_NE(notchMargin, nullptr);
    ASSERT_NE(rightMargin, nullptr);
    EXPECT_EQ(picker.slidersRow()->layout()->spacing(), 8);
    EXPECT_EQ(rightMargin->valueLabel()->text(), "Right margin");
    EXPECT_TRUE(rightMargin->model().isReversed());
    EXPECT_FALSE(notchMargin->model().isReversed());
    EXPECT_EQ(notchMargin->unitText()->text(), "px");
    EXPECT_EQ(notchMargin->model().bounds().upper, 15);
    EXPECT_EQ(notchMargin->model().step(), 1);
    EXPECT_EQ(picker.barViews()[0]->findChild<QWidget*>("shapeExample")->findChildren<QWidget*>("exampleGap").size(),
              2u)
        << "the left margin and, on the notch side, the notch margin";

    MenuBarShapeBarView& trailing = *picker.barViews()[1];
    QToolButton* square = segment(trailing, "trailingEndCapPicker", MenuBarEndCap::square);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->toolTip(), "Square Cap");
    QTest::mouseClick(square, Qt::LeftButton);
    // The click has only posted its change. Once the loop has run, the trailing bar is
    // round-square and two writes are recorded, one for each half of the notch shape.
    EXPECT_THAT(stored.written, IsEmpty());
    settleAll();
    EXPECT_EQ(stored.value.notchShapeInfo, (MenuBarNotchShapeInfo{kRoundRound, kRoundSquare}));
    EXPECT_EQ(stored.written.size(), 2u);
    EXPECT_TRUE(square->isChecked());
}

TEST_F(MenuBarShapePickerTest, AnUnchangedBarIsNotDrawnAgainAndARoundEndIsAHalfCircle) {
    stored.value = shapeOfKind(MenuBarShapeKind::split);
    picker.refresh();
    settleAll();
    ASSERT_EQ(picker.barViews().size(), 2u);
    MenuBarShapeBarView& leading = *picker.barViews()[0];
    MenuBarShapeBarView& trailing = *picker.barViews()[1];
    // Taken after the first layout has settled, so the counts below show just what the margin
    // change adds.
    const int leadingDrawn = leading.lookChanges();
    const int trailingDrawn = trailing.lookChanges();
    QWidget* sliders = picker.slidersRow();
    // A margin is written at once and afterWrite refreshes the picker within this call, so the
    // counts can be compared without running the loop. The right margin goes from 4 to 12, which
    // alters the trailing bar's look and leaves the leading bar's equal.
    static_cast<ZelSlider*>(picker.slidersRow()->findChild<QWidget*>("Right margin"))->model().propose(12);
    EXPECT_EQ(stored.value.rightMargin, 12);
    EXPECT_EQ(leading.lookChanges(), leadingDrawn) << "only the trailing bar shows the right margin";
    EXPECT_EQ(trailing.lookChanges(), trailingDrawn + 1);
    EXPECT_EQ(picker.slidersRow(), sliders) << "a margin change keeps the sliders";
    settleAll();
    auto* round = static_cast<MenuBarEndCapExample*>(leading.findChild<QWidget*>("leadingEndCapExample"));
    ASSERT_EQ(round->endCap(), MenuBarEndCap::round);
    EXPECT_EQ(round->height(), 24);
    // Half the height of 24, which makes the end a half circle.
    EXPECT_EQ(round->radius(), 12);
}

}  // namespace
}  // namespace vell::test
