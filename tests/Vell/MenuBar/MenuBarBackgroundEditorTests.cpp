/*
 * Checks the menu-bar background editor at two levels: first its model alone, then the real
 * widgets under simulated clicks. In each test a local value holds the configuration and the
 * editor reaches it only through a binding, so an edit is proved by reading that value back. Which
 * rows show follows from the background kind and the border flag. The last test puts a light and a
 * dark editor on one configuration and ties their preview buttons to the appearance manager and to
 * a switch of the system appearance.
 */
#include "Platform/AppKit/ColorWell.h"
#include "Vell/UI/Appearance/MenuBarBackgroundEditor.h"
#include "Vell/UI/Appearance/PreviewButton.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/MenuBar/AppearanceEditorFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

namespace vell::test {
namespace {

using Configuration = MenuBarAppearanceConfigurationV2;
using Partial = MenuBarAppearancePartialConfiguration;
using Kind = MenuBarBackgroundKind;

const CGColor kBackgroundRed{ColorSpace::sRGB, {1, 0, 0, 1}};

// Starts from the defaults, so two values built here differ only in kind and border.
Partial backgroundOfKind(Kind kind, bool border = false) {
    Partial partial = Partial::defaultConfiguration();
    partial.backgroundKind = kind;
    partial.backgroundHasBorder = border;
    return partial;
}

// The models live on the main actor.
class MenuBarBackgroundEditorModelTest : public VirtualTimeFixture {};

// Each row of the table pairs a kind and a border flag with the five answers the model must give.
// The gradient row has its border on and so expects border details, while the solid row has it off
// and expects none, which shows that those details hang on the flag and not on the kind.
TEST_F(MenuBarBackgroundEditorModelTest, TheKindAndTheBorderDecideTheRows) {
    const struct {
        Kind kind;
        bool border;
        bool colorWell, gradient, opacity, glassStyle, borderDetails;
    } cases[] = {
        {Kind::none, false, false, false, false, false, false},
        {Kind::solid, false, true, false, true, false, false},
        {Kind::gradient, true, false, true, true, false, true},
        {Kind::glass, false, false, false, false, true, false},
        {Kind::adaptive, true, false, false, true, false, true},
    };
    for (const auto& row : cases) {
        Partial value = backgroundOfKind(row.kind, row.border);
        // The two closures hold `value` by reference, so the model must not outlive this pass of
        // the loop.
        const MenuBarBackgroundEditorModel model({[&] { return value; }, [&](Partial next) { value = next; }}, true);
        // The number goes into each failure message, since the enum class has no stream output of
        // its own.
        const int kind = static_cast<int>(row.kind);
        EXPECT_EQ(model.showsColorWell(), row.colorWell) << kind;
        EXPECT_EQ(model.showsGradientPicker(), row.gradient) << kind;
        EXPECT_EQ(model.showsOpacity(), row.opacity) << kind;
        EXPECT_EQ(model.showsGlassStyle(), row.glassStyle) << kind;
        EXPECT_EQ(model.showsBorderDetails(), row.borderDetails) << kind;
    }
}

// A kind that hides a field must leave the stored value alone, so that going back to the kind
// brings the user's choice back.
TEST_F(MenuBarBackgroundEditorModelTest, HiddenFieldsKeepTheirValuesAndTheHeaderNeedsTheTitle) {
    RecordedValue<Partial> stored{backgroundOfKind(Kind::solid)};
    // Assigned straight to the store, not through the binding, so it does not count among the two
    // recorded writes below.
    stored.value.backgroundColor = kBackgroundRed;
    const MenuBarBackgroundEditorModel model(stored.binding(), false);
    EXPECT_EQ(model.header(), std::nullopt);
    EXPECT_EQ(MenuBarBackgroundEditorModel(stored.binding(), true).header(), "Background");
    // Going to `none` hides the colour well and going back to `solid` shows it again. These two
    // calls are the two writes counted at the end.
    model.field(&Partial::backgroundKind).set(Kind::none);
    model.field(&Partial::backgroundKind).set(Kind::solid);
    EXPECT_EQ(stored.value.backgroundColor, kBackgroundRed);
    EXPECT_EQ(stored.written.size(), 2u) << "each change writes the whole mode";
}

TEST_F(MenuBarBackgroundEditorModelTest, TheOpacityReadsAsAPercentageOfTheLocale) {
    // A default-constructed QLocale is a copy of the current default. It is put back at the end
    // because the default belongs to the whole process and would otherwise reach later tests. The
    // checks between are EXPECTs, which go on after a failure, so the restoring line still runs.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(opacityPercentText(0.2), "20%");
    EXPECT_EQ(opacityPercentText(0.05), "5%");
    EXPECT_EQ(opacityPercentText(1), "100%");
    QLocale::setDefault(before);
}

using MenuBarBackgroundEditorTest = AppearanceEditorWindowTest;

TEST_F(MenuBarBackgroundEditorTest, TheRowsFollowTheKindAndTheBorderAsTheyChange) {
    RecordedValue<Partial> stored{backgroundOfKind(Kind::none)};
    auto& editor = place(new MenuBarBackgroundEditor(stored.binding(), true, context));
    // Writes through the binding refresh the editor from here on. The direct assignments to
    // `stored.value` below do not pass through it, which is why they are followed by a refresh by
    // hand.
    stored.afterWrite = [&] { editor.refresh(); };
    EXPECT_EQ(editor.findChild<QLabel*>("backgroundHeader")->text(), "Background");
    EXPECT_TRUE(rowShows(editor, "styleRow"));
    EXPECT_TRUE(rowShows(editor, "shadowToggle"));
    for (const char* hidden : {"backgroundColorWell", "backgroundGradientPicker", "opacityRow", "effectRow",
                               "borderColorRow", "borderWidthRow"}) {
        EXPECT_FALSE(rowShows(editor, hidden)) << hidden;
    }

    stored.value.backgroundKind = Kind::solid;
    stored.value.backgroundOpacity = 0.2;
    editor.refresh();
    EXPECT_TRUE(rowShows(editor, "backgroundColorWell"));
    EXPECT_TRUE(rowShows(editor, "opacityRow"));
    // The child is found by object name alone and the cast is unchecked, so that name has to stay
    // on a ZelSlider.
    EXPECT_EQ(static_cast<ZelSlider*>(editor.findChild<QWidget*>("opacitySlider"))->valueLabel()->text(),
              QString::fromStdString(opacityPercentText(0.2)));
    stored.value.backgroundKind = Kind::glass;
    editor.refresh();
    EXPECT_TRUE(rowShows(editor, "effectRow"));
    EXPECT_FALSE(rowShows(editor, "opacityRow"));

    auto* borderToggle = editor.findChild<QCheckBox*>("borderToggle");
    // Aims near the left edge, at the box itself: a checkbox stretched wider than its label does
    // not react to clicks over its whole width.
    QTest::mouseClick(borderToggle, Qt::LeftButton, {}, QPoint(6, borderToggle->height() / 2));
    EXPECT_TRUE(stored.value.backgroundHasBorder);
    // No refresh by hand comes before this, so the rows appear because the click wrote through the
    // binding.
    EXPECT_TRUE(rowShows(editor, "borderColorRow"));
    EXPECT_TRUE(rowShows(editor, "borderWidthRow"));
    EXPECT_EQ(stored.value.backgroundBorderWidth, 1) << "the stored width shows";
}

// Both wells share one colour panel, so clicking the second must take it from the first and change
// whether the panel offers opacity.
TEST_F(MenuBarBackgroundEditorTest, TheBackgroundWellOffersNoOpacityAndTheBorderWellDoes) {
    // The border is on from the start, since the border well has to be showing to be clicked.
    RecordedValue<Partial> stored{backgroundOfKind(Kind::solid, true)};
    auto& editor = place(new MenuBarBackgroundEditor(stored.binding(), false, context));
    EXPECT_EQ(editor.findChild<QLabel*>("backgroundHeader"), nullptr);
    auto* background = static_cast<ColorWell*>(editor.findChild<QWidget*>("backgroundColorWell"));
    auto* border = static_cast<ColorWell*>(editor.findChild<QWidget*>("borderColorWell"));
    QTest::mouseClick(background, Qt::LeftButton);
    settleAll();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(panel.showsAlpha());
    panel.setColor(kBackgroundRed);
    settleAll();
    // Compared with what the panel reports and not with the constant, so the test does not depend
    // on the form in which the panel keeps a colour.
    EXPECT_EQ(stored.value.backgroundColor, panel.color());
    QTest::mouseClick(border, Qt::LeftButton);
    settleAll();
    EXPECT_TRUE(panel.showsAlpha());
    EXPECT_FALSE(background->isActive()) << "the border well took the panel";
    // Taken before the second pick: if the panel still fed the first well, the blue would show up
    // as a change here.
    const CGColor backgroundBefore = stored.value.backgroundColor;
    panel.setColor(CGColor{ColorSpace::sRGB, {0, 0, 1, 0.5}});
    settleAll();
    EXPECT_EQ(stored.value.backgroundBorderColor, panel.color());
    EXPECT_EQ(stored.value.backgroundColor, backgroundBefore);
}

TEST_F(MenuBarBackgroundEditorTest, ThePreviewButtonShowsOnTheModeNotInForceAndMovesAtASwitch) {
    RecordedValue<Configuration> stored{Configuration::defaultConfiguration()};
    auto& light = place(new MenuBarLabeledBackgroundEditor(stored.binding(), SystemAppearance::light, context));
    auto& dark = place(new MenuBarLabeledBackgroundEditor(stored.binding(), SystemAppearance::dark, context));
    EXPECT_EQ(light.title()->text(), "Background - Light Appearance");
    EXPECT_EQ(dark.title()->text(), "Background - Dark Appearance");
    EXPECT_EQ(light.previewButton(), nullptr);
    ASSERT_NE(dark.previewButton(), nullptr);
    EXPECT_LE(dark.previewButton()->maximumHeight(), light.title()->sizeHint().height());

    manager.setConfiguration(stored.value);
    // A press without a release keeps the preview running. The assertion after it makes sure that
    // a preview exists, so finding none after the switch means it was ended.
    QTest::mousePress(dark.previewButton(), Qt::LeftButton);
    ASSERT_TRUE(manager.previewConfiguration.get().has_value());
    switchAppearance("dark");
    EXPECT_EQ(dark.previewButton(), nullptr);
    EXPECT_NE(light.previewButton(), nullptr);
    EXPECT_EQ(manager.previewConfiguration.get(), std::nullopt) << "the held button went away with the switch";

    // Both editors have a child of this name, so the search starts from the light one.
    light.editor()->findChild<QCheckBox*>("shadowToggle")->click();
    EXPECT_TRUE(stored.value.lightModeConfiguration.backgroundHasShadow);
    EXPECT_FALSE(stored.value.darkModeConfiguration.backgroundHasShadow) << "each editor binds its own mode";
}

}  // namespace
}  // namespace vell::test
