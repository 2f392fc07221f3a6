/*
 * Tests the editor that gives the Vell bar a look of its own, apart from the menu bar's. The model
 * reads and writes one whole configuration through a binding, and RecordedValue stands behind it,
 * keeping the current value and the writes made. Turning the override on copies the look of the
 * mode in force into vellBarAppearance, and turning it off clears just the flag. The model's
 * shows... answers decide which rows appear, and the last test checks that in the widget by
 * clicking its toggles.
 */
#include "Vell/UI/Appearance/MenuBarShapeEditorModel.h"
#include "Vell/UI/Appearance/VellBarAppearanceEditor.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "tests/Vell/MenuBar/AppearanceEditorFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vell::test {
namespace {

using Configuration = MenuBarAppearanceConfigurationV2;
using Tint = MenuBarTintKind;
using Partial = MenuBarAppearancePartialConfiguration;

const CGColor kBarRed{ColorSpace::sRGB, {1, 0, 0, 1}};
const CGColor kBarGreen{ColorSpace::sRGB, {0, 1, 0, 1}};

// Light tints solid red with a bar border, dark tints glass, static tints solid green; every mode's own opacity
// is far from the bar's.
Configuration modesForTheBar(bool isDynamic) {
    Configuration configuration = Configuration::defaultConfiguration();
    configuration.isDynamic = isDynamic;
    configuration.lightModeConfiguration.tintKind = Tint::solid;
    configuration.lightModeConfiguration.tintColor = kBarRed;
    // The light mode alone is given the border, so a border on the bar shows that the light mode
    // was copied.
    configuration.lightModeConfiguration.borderOnVellBar = true;
    configuration.darkModeConfiguration.tintKind = Tint::glass;
    configuration.staticConfiguration.tintKind = Tint::solid;
    configuration.staticConfiguration.tintColor = kBarGreen;
    // The bar is expected to come out at 0.2, so 0.9 would give away an opacity copied from a
    // mode.
    for (auto* mode : {&configuration.lightModeConfiguration, &configuration.darkModeConfiguration,
                       &configuration.staticConfiguration}) {
        mode->tintOpacity = 0.9;
    }
    return configuration;
}

class VellBarAppearanceEditorModelTest : public AppearanceEditorTest {};

TEST_F(VellBarAppearanceEditorModelTest, TurnedOnTheBarTakesAFreshCopyOfTheLookItShowsNow) {
    // With a static configuration both appearances give the static mode's green. With a dynamic
    // one, light gives red with the border, while dark is glass, which the bar takes as no tint.
    // The colour in that last row is a filler, since the loop skips the colour when there is no
    // tint.
    const struct {
        bool isDynamic;
        const char* appearance;
        Tint tint;
        CGColor color;
        bool border;
    } cases[] = {
        {false, "light", Tint::solid, kBarGreen, false},
        {false, "dark", Tint::solid, kBarGreen, false},
        {true, "light", Tint::solid, kBarRed, true},
        {true, "dark", Tint::noTint, Partial().tintColor, false},
    };
    for (const auto& [isDynamic, appearance, tint, color, border] : cases) {
        switchAppearance(appearance);
        RecordedValue<Configuration> stored{modesForTheBar(isDynamic)};
        const VellBarAppearanceEditorModel model(stored.binding(), platform.host());
        model.overridesMenuBar().set(true);
        const VellBarAppearance& bar = stored.value.vellBarAppearance;
        const std::string what = std::string(isDynamic ? "dynamic " : "static ") + appearance;
        // The flag and the copied look must arrive in one write; two writes would let a reader see
        // the override on with the old look.
        ASSERT_EQ(stored.written.size(), 1u) << what;
        EXPECT_TRUE(bar.overridesMenuBar) << what;
        EXPECT_EQ(bar.tintKind, tint) << what;
        if (tint != Tint::noTint) {
            EXPECT_EQ(bar.tintColor, color) << what;
        }
        EXPECT_EQ(bar.tintOpacity, 0.2) << what << ": never the mode's own";
        EXPECT_EQ(bar.hasBorder, border) << what;
        // The copy goes one way: the mode it is taken from stays as it was.
        EXPECT_EQ(stored.value.lightModeConfiguration, modesForTheBar(isDynamic).lightModeConfiguration) << what;
    }
}

TEST_F(VellBarAppearanceEditorModelTest, TurnedOffOnlyTheFlagChangesAndOnAgainTheBarsValuesAreReplaced) {
    RecordedValue<Configuration> stored{modesForTheBar(false)};
    const VellBarAppearanceEditorModel model(stored.binding(), platform.host());
    model.overridesMenuBar().set(true);
    // These two edits differ from what the static mode gives, so the later copy has something to
    // replace.
    model.field(&VellBarAppearance::tintColor).set(kBarRed);
    model.field(&VellBarAppearance::hasRoundedShape).set(true);
    const VellBarAppearance own = stored.value.vellBarAppearance;
    model.overridesMenuBar().set(false);
    // The expected value is the bar's look from before with the flag alone cleared, so comparing
    // the whole struct catches any other field that turning off would reset.
    VellBarAppearance off = own;
    off.overridesMenuBar = false;
    EXPECT_EQ(stored.value.vellBarAppearance, off);
    EXPECT_FALSE(model.showsOwnLook());
    model.overridesMenuBar().set(true);
    // The red set by hand is gone, replaced by the static mode's green; the rounded shape is
    // dropped in the same way.
    EXPECT_EQ(stored.value.vellBarAppearance.tintColor, kBarGreen) << "a fresh copy of the mode in force";
    EXPECT_FALSE(stored.value.vellBarAppearance.hasRoundedShape);
    // The five are on, colour, shape, off and on again.
    EXPECT_EQ(stored.written.size(), 5u) << "each change one write of the whole configuration";
}

TEST_F(VellBarAppearanceEditorModelTest, TheBarsRowsFollowItsTintAndBorder) {
    RecordedValue<Configuration> stored{modesForTheBar(false)};
    const VellBarAppearanceEditorModel model(stored.binding(), platform.host());
    // The colour well goes with solid, the gradient picker with gradient, and the opacity with
    // both, while the border details depend on the border and not on the tint.
    const struct {
        Tint tint;
        bool border;
        bool colorWell, gradient, opacity, borderDetails;
    } cases[] = {
        {Tint::noTint, false, false, false, false, false},
        {Tint::solid, true, true, false, true, true},
        {Tint::gradient, false, false, true, true, false},
    };
    for (const auto& row : cases) {
        // Written straight into the stored value, past the binding, so the model has to read it
        // afresh at each question and may not keep a copy.
        stored.value.vellBarAppearance.tintKind = row.tint;
        stored.value.vellBarAppearance.hasBorder = row.border;
        EXPECT_EQ(model.showsColorWell(), row.colorWell) << static_cast<int>(row.tint);
        EXPECT_EQ(model.showsGradientPicker(), row.gradient) << static_cast<int>(row.tint);
        EXPECT_EQ(model.showsOpacity(), row.opacity) << static_cast<int>(row.tint);
        EXPECT_EQ(model.showsBorderDetails(), row.borderDetails) << row.border;
    }
    // The order is compared too. Glass is not on offer, in keeping with the glass mode above that
    // reaches the bar as no tint.
    std::vector<Tint> offered;
    for (const auto& [title, kind] : VellBarAppearanceEditorModel::tintChoices()) offered.push_back(kind);
    EXPECT_EQ(offered, (std::vector<Tint>{Tint::noTint, Tint::solid, Tint::gradient}));
}

TEST_F(VellBarAppearanceEditorModelTest, TheEditorShowsOnlyTheToggleUntilTheBarHasItsOwnLook) {
    // Declared before the window, so it outlives the editor bound to it, which the window deletes.
    RecordedValue<Configuration> stored{modesForTheBar(false)};
    QWidget window;
    auto* editor = new VellBarAppearanceEditor(stored.binding(), context);
    (new QVBoxLayout(&window))->addWidget(editor);
    window.show();
    settleAll();
    const QString barName = QString::fromStdString(MenuBarShapeEditorModel::vellBarName());
    EXPECT_EQ(editor->findChild<QLabel*>("vellBarHeader")->text(), barName);
    // chopped(4) drops the last four characters of the name, as many as there are in the " Bar"
    // that the sentence adds again.
    EXPECT_EQ(editor->overrideAnnotation()->description()->text(),
              "Style the " + barName.chopped(4) + " Bar on its own instead of matching the menu bar.");
    auto* ownLook = editor->findChild<QWidget*>("vellBarOwnLook");
    // isVisibleTo asks whether the widget would show if the window did, so the answer does not
    // depend on the window really being on screen.
    EXPECT_FALSE(ownLook->isVisibleTo(&window));

    editor->findChild<QCheckBox*>("overrideToggle")->click();
    EXPECT_TRUE(stored.value.vellBarAppearance.overridesMenuBar);
    EXPECT_TRUE(ownLook->isVisibleTo(&window));
    // The click copied the static mode, which is solid without a border, so the colour and opacity
    // rows appear and the border rows wait for their own toggle.
    EXPECT_TRUE(editor->findChild<QWidget*>("tintColorWell")->isVisibleTo(&window));
    EXPECT_TRUE(editor->findChild<QWidget*>("opacityRow")->isVisibleTo(&window));
    EXPECT_FALSE(editor->findChild<QWidget*>("borderColorRow")->isVisibleTo(&window));
    editor->findChild<QCheckBox*>("borderToggle")->click();
    EXPECT_TRUE(editor->findChild<QWidget*>("borderColorRow")->isVisibleTo(&window));
    EXPECT_TRUE(editor->findChild<QWidget*>("borderWidthRow")->isVisibleTo(&window));
}

}  // namespace
}  // namespace vell::test
