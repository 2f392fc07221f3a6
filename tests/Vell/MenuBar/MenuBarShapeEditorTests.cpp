/*
 * Checks which rows and boxes the menu bar shape editor offers for a given configuration, and
 * where its changes are written. The model tests wrap a local value in a getter and a setter and
 * ask the model directly, without widgets. The widget tests place real editors on a RecordedValue,
 * which keeps the current value and the writes made to it, then look up child widgets by object
 * name. An editor shows a value assigned from outside after refresh(), so tests either call it
 * themselves or hook it to afterWrite.
 */
#include "Platform/AppKit/ColorWell.h"
#include "Vell/UI/Appearance/MenuBarShapeEditor.h"
#include "Vell/UI/Appearance/PreviewButton.h"
#include "Vell/UI/Kit/ZelSlider.h"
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
using Tint = MenuBarTintKind;

const CGColor kTintBlue{ColorSpace::sRGB, {0, 0, 1, 1}};

// Starts from the default configuration, so fields not named here, such as the opacity and the
// shadow, keep their default values.
Partial tintOfKind(Tint kind, bool onMenuBar = false, bool onVellBar = false) {
    Partial partial = Partial::defaultConfiguration();
    partial.tintKind = kind;
    partial.borderOnMenuBar = onMenuBar;
    partial.borderOnVellBar = onVellBar;
    return partial;
}

// Both values are captured by copy, so the returned function may outlive this call. It answers the
// same at each call, unlike the labeled editors' surroundings, which follow the configuration.
std::function<MenuBarShapeEditorSurroundings()> fixedSurroundings(MenuBarShapeKind shape, bool overridden) {
    return [shape, overridden] { return MenuBarShapeEditorSurroundings{shape, overridden}; };
}

TEST(MenuBarShapeEditorModelTest, TheTintKindDecidesTheRows) {
    const struct {
        Tint kind;
        bool colorWell, gradient, glassStyle, opacity;
    } cases[] = {
        {Tint::noTint, false, false, false, false},      {Tint::solid, true, false, false, true},
        {Tint::gradient, false, true, false, true},      {Tint::glass, false, false, true, false},
        {Tint::adaptive, false, false, false, true},     {Tint::adaptiveGradient, false, false, false, true},
    };
    for (const auto& row : cases) {
        Partial value = tintOfKind(row.kind);
        // The getter and the setter capture the local value by reference, so it has to be declared
        // before the model and outlive it.
        const MenuBarShapeEditorModel model({[&] { return value; }, [&](Partial next) { value = next; }},
                                            fixedSurroundings(MenuBarShapeKind::full, false));
        const int kind = static_cast<int>(row.kind);
        EXPECT_EQ(model.showsColorWell(), row.colorWell) << kind;
        EXPECT_EQ(model.showsGradientPicker(), row.gradient) << kind;
        EXPECT_EQ(model.showsGlassStyle(), row.glassStyle) << kind;
        EXPECT_EQ(model.showsOpacity(), row.opacity) << kind;
    }
}

TEST(MenuBarShapeEditorModelTest, TheBorderBoxesDecideTheRowsAndWhereTheBorderAppliesTheirState) {
    // The ticks decide whether the details show, while the surroundings decide which box is
    // enabled. In the fourth row the ticked menu bar box still shows the details, though having no
    // shape disables it; in the fifth the override disables just the Vell bar's box.
    const struct {
        bool onMenuBar, onVellBar;
        MenuBarShapeKind shape;
        bool overridden;
        bool details, menuBarEnabled, vellBarEnabled;
    } cases[] = {
        {false, false, MenuBarShapeKind::full, false, false, true, true},
        {true, false, MenuBarShapeKind::full, false, true, true, true},
        {false, true, MenuBarShapeKind::split, false, true, true, true},
        {true, false, MenuBarShapeKind::noShape, false, true, false, true},
        {false, true, MenuBarShapeKind::notch, true, true, true, false},
    };
    for (const auto& row : cases) {
        Partial value = tintOfKind(Tint::solid, row.onMenuBar, row.onVellBar);
        const MenuBarShapeEditorModel model({[&] { return value; }, [&](Partial next) { value = next; }},
                                            fixedSurroundings(row.shape, row.overridden));
        EXPECT_EQ(model.showsBorderDetails(), row.details) << row.onMenuBar << row.onVellBar;
        EXPECT_EQ(model.isMenuBarBorderEnabled(), row.menuBarEnabled) << static_cast<int>(row.shape);
        EXPECT_EQ(model.isVellBarBorderEnabled(), row.vellBarEnabled) << row.overridden;
    }
}

TEST(MenuBarShapeEditorModelTest, SwitchingKindsKeepsTheOtherFields) {
    RecordedValue<Partial> stored{tintOfKind(Tint::solid)};
    stored.value.tintColor = kTintBlue;
    // Copied before the switches, so that the comparison afterwards is with the old gradient and
    // not with the stored value itself.
    const ZelGradient gradient = stored.value.tintGradient;
    const MenuBarShapeEditorModel model(stored.binding(), fixedSurroundings(MenuBarShapeKind::full, false));
    // field() takes a pointer to a member and set() must replace that one field. Going from solid
    // to gradient and back would show it if a switch reset the colour or the gradient.
    model.field(&Partial::tintKind).set(Tint::gradient);
    model.field(&Partial::tintKind).set(Tint::solid);
    EXPECT_EQ(stored.value.tintColor, kTintBlue);
    EXPECT_EQ(stored.value.tintGradient, gradient);
    EXPECT_EQ(MenuBarShapeEditorModel::modeTitle(SystemAppearance::dark), "Dark Appearance");
}

using MenuBarShapeEditorTest = AppearanceEditorWindowTest;

TEST_F(MenuBarShapeEditorTest, WithoutAShapeTheTickedMenuBarBoxIsDisabledAndStillShowsTheBorderRows) {
    // The menu bar box is ticked and the Vell bar's is not, but both end up disabled: the first by
    // the missing shape, the second by the override. The border rows follow the tick, and the
    // glass tint brings the effect row without the opacity row.
    RecordedValue<Partial> stored{tintOfKind(Tint::glass, true, false)};
    auto& editor = place(
        new MenuBarUnlabeledShapeEditor(stored.binding(), fixedSurroundings(MenuBarShapeKind::noShape, true), context));
    auto* menuBar = editor.findChild<QCheckBox*>("menuBarBorderBox");
    auto* vellBar = editor.findChild<QCheckBox*>("vellBarBorderBox");
    EXPECT_TRUE(menuBar->isChecked());
    EXPECT_FALSE(menuBar->isEnabled());
    EXPECT_FALSE(vellBar->isEnabled()) << "the Zel bar has its own look";
    EXPECT_EQ(vellBar->text(), QString::fromStdString(MenuBarShapeEditorModel::vellBarName()));
    EXPECT_TRUE(QString::fromStdString(MenuBarShapeEditorModel::vellBarName()).endsWith(" Bar"));
    EXPECT_TRUE(rowShows(editor, "borderColorRow"));
    EXPECT_TRUE(rowShows(editor, "borderWidthRow"));
    EXPECT_TRUE(rowShows(editor, "effectRow"));
    EXPECT_FALSE(rowShows(editor, "opacityRow"));
    EXPECT_TRUE(stored.written.empty()) << "disabling changes nothing";
}

TEST_F(MenuBarShapeEditorTest, TheRowsFollowTheTintAndTheBoxesAndTheOpacityFollowsTheLocale) {
    RecordedValue<Partial> stored{tintOfKind(Tint::noTint)};
    auto& editor = place(
        new MenuBarUnlabeledShapeEditor(stored.binding(), fixedSurroundings(MenuBarShapeKind::full, false), context));
    // A write through the binding now refreshes the editor, so the border row can appear right
    // after the click below.
    stored.afterWrite = [&] { editor.refresh(); };
    for (const char* hidden : {"tintColorWell", "tintGradientPicker", "effectRow", "opacityRow", "borderColorRow"}) {
        EXPECT_FALSE(rowShows(editor, hidden)) << hidden;
    }
    EXPECT_TRUE(rowShows(editor, "shadowToggle"));
    // Assigning the stored value directly bypasses the binding and so afterWrite too, which is why
    // refresh() is called by hand.
    stored.value.tintKind = Tint::gradient;
    editor.refresh();
    EXPECT_TRUE(rowShows(editor, "tintGradientPicker"));
    EXPECT_TRUE(rowShows(editor, "opacityRow"));

    auto* vellBar = editor.findChild<QCheckBox*>("vellBarBorderBox");
    // A check box reacts to clicks on its indicator and label, and the middle of a wide one may
    // lie beyond both, so the click goes to its left end.
    QTest::mouseClick(vellBar, Qt::LeftButton, {}, QPoint(6, vellBar->height() / 2));
    EXPECT_TRUE(stored.value.borderOnVellBar);
    EXPECT_TRUE(rowShows(editor, "borderColorRow"));
    // The lookup is by object name and the cast is unchecked, so the name has to belong to a
    // ColorWell.
    auto* borderWell = static_cast<ColorWell*>(editor.findChild<QWidget*>("borderColorWell"));
    EXPECT_TRUE(borderWell->supportsOpacity());

    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Changing the default locale sends existing widgets no event, so the editor is told by hand.
    // The locale is fixed because the form of a percentage depends on it; some locales put a space
    // before the sign.
    QEvent localeChange(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&editor, &localeChange);
    auto* slider = static_cast<ZelSlider*>(editor.findChild<QWidget*>("opacitySlider"));
    EXPECT_EQ(slider->valueLabel()->text(), "20%");
    QLocale::setDefault(before);
}

TEST_F(MenuBarShapeEditorTest, TheLabeledEditorsBindTheirModesAndTheButtonFollowsTheSystem) {
    RecordedValue<Configuration> stored{Configuration::defaultConfiguration()};
    // Without a shape the menu bar border box would be disabled, and click() does nothing on a
    // disabled button.
    stored.value.shapeKind = MenuBarShapeKind::full;
    auto& light = place(new MenuBarLabeledShapeEditor(stored.binding(), SystemAppearance::light, context));
    auto& dark = place(new MenuBarLabeledShapeEditor(stored.binding(), SystemAppearance::dark, context));
    auto& fixed = place(makeStaticShapeEditor(stored.binding(), context));
    EXPECT_EQ(light.title()->text(), "Light Appearance");
    EXPECT_EQ(light.previewButton(), nullptr);
    EXPECT_NE(dark.previewButton(), nullptr);
    // The preview button belongs to the editor whose mode the system is not in, so the switch
    // moves it from the dark editor to the light one. The pointers are asked for again because the
    // button comes and goes.
    switchAppearance("dark");
    EXPECT_NE(light.previewButton(), nullptr);
    EXPECT_EQ(dark.previewButton(), nullptr);

    // All three editors share one stored configuration, so each click is checked twice: its own
    // part has changed and another mode's part has not.
    dark.editor()->findChild<QCheckBox*>("shadowToggle")->click();
    fixed.findChild<QCheckBox*>("menuBarBorderBox")->click();
    EXPECT_TRUE(stored.value.darkModeConfiguration.hasShadow);
    EXPECT_FALSE(stored.value.lightModeConfiguration.hasShadow);
    EXPECT_TRUE(stored.value.staticConfiguration.borderOnMenuBar);
    EXPECT_FALSE(stored.value.darkModeConfiguration.borderOnMenuBar);

    stored.value.vellBarAppearance.overridesMenuBar = true;
    fixed.refresh();
    EXPECT_FALSE(fixed.findChild<QCheckBox*>("vellBarBorderBox")->isEnabled())
        << "the surroundings are read from the configuration at each refresh";
}

}  // namespace
}  // namespace vell::test
