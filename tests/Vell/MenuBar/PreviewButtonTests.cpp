/*
 * Tests a button that previews one mode of the menu bar's appearance while it is held. The model
 * tests call setPressed directly and read the manager's previewConfiguration, which a press fills
 * and a release, or the held button's destruction, empties. The widget tests build on the model
 * fixture, so its configuration and subscription are in place before the button exists, and they
 * send mouse events to a button in a shown window. The last of them reads a drawn colour instead
 * of the preview.
 */
#include "Vell/UI/Appearance/PreviewButton.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Vell/MenuBar/AppearanceEditorFixture.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace vell::test {
namespace {

using Configuration = MenuBarAppearanceConfigurationV2;
using Partial = MenuBarAppearancePartialConfiguration;

// A configuration whose light and dark modes tell themselves apart by their tint.
Configuration modesByTint() {
    Configuration configuration = Configuration::defaultConfiguration();
    // Dynamic, so that the light and dark modes are in force rather than the static one.
    configuration.isDynamic = true;
    configuration.lightModeConfiguration.tintKind = MenuBarTintKind::solid;
    configuration.darkModeConfiguration.tintKind = MenuBarTintKind::gradient;
    return configuration;
}

class PreviewButtonModelTest : public AppearanceEditorTest {
protected:
    PreviewButtonModelTest() {
        manager.setConfiguration(modesByTint());
        // The count must still be 0 before the first press, so subscribing itself may not report
        // the current value.
        previews = manager.previewConfiguration.observe([this](const std::optional<Partial>&) { ++previewChanges; });
    }

    // Empty when nothing is previewed, and an empty optional equals no tint, so comparing this
    // with a tint also fails when the preview is missing.
    std::optional<MenuBarTintKind> previewedTint() const {
        const std::optional<Partial> preview = manager.previewConfiguration.get();
        if (!preview) return std::nullopt;
        return preview->tintKind;
    }

    int previewChanges = 0;
    // Declared after the counter its handler increments, so it is destroyed before the counter.
    Subscription previews;
};

TEST_F(PreviewButtonModelTest, APressPreviewsAMomentsCopyOfItsModeAndAReleaseClearsIt) {
    const struct {
        SystemAppearance appearance;
        MenuBarTintKind tint;
    } cases[] = {{SystemAppearance::dark, MenuBarTintKind::gradient}, {SystemAppearance::light, MenuBarTintKind::solid}};
    for (const auto& [appearance, tint] : cases) {
        PreviewButtonModel button(manager, appearance);
        // A release with no press before it must leave the preview untouched, or it would count as
        // a change here.
        button.setPressed(false);
        EXPECT_EQ(previewChanges, 0) << "the first value does nothing";
        button.setPressed(true);
        EXPECT_EQ(previewedTint(), tint);
        EXPECT_EQ(button.opacity(), 0.7);
        // Both modes turn to glass, so a preview that followed the edit would show glass whichever
        // mode the button stands for.
        Configuration edited = manager.configuration.get();
        edited.darkModeConfiguration.tintKind = edited.lightModeConfiguration.tintKind = MenuBarTintKind::glass;
        manager.setEditedConfiguration(edited);
        EXPECT_EQ(previewedTint(), tint) << "edits while held wait for the next press";
        button.setPressed(false);
        EXPECT_EQ(manager.previewConfiguration.get(), std::nullopt);
        EXPECT_EQ(button.opacity(), 1.0);
        // One change for the press and one for the release; the edit in between adds none.
        EXPECT_EQ(previewChanges, 2);
        // The tints are restored for the next case. The released button is destroyed only after
        // the count is zeroed, so its destruction must not touch the preview either, or the next
        // round would start above 0.
        manager.setConfiguration(modesByTint());
        previewChanges = 0;
    }
}

TEST_F(PreviewButtonModelTest, ThePreviewIsOfTheActiveSpacesOverride) {
    manager.createOverrideForActiveSpace();
    Configuration spaceOwn = modesByTint();
    // Adaptive is the tint of neither mode in the fixture's configuration, so seeing it in the
    // preview proves that the edit made after the override was created is the one read.
    spaceOwn.darkModeConfiguration.tintKind = MenuBarTintKind::adaptive;
    manager.setEditedConfiguration(spaceOwn);
    PreviewButtonModel button(manager, SystemAppearance::dark);
    button.setPressed(true);
    EXPECT_EQ(previewedTint(), MenuBarTintKind::adaptive);
}

TEST_F(PreviewButtonModelTest, AButtonGoneWhileHeldClearsThePreview) {
    auto button = std::make_unique<PreviewButtonModel>(manager, SystemAppearance::dark);
    button->setPressed(true);
    // No release comes before the destruction, so the destructor itself has to withdraw the
    // preview.
    button.reset();
    EXPECT_EQ(manager.previewConfiguration.get(), std::nullopt);
    PreviewButtonModel released(manager, SystemAppearance::light);
    {
        // Destroyed at the end of this block while the other button is held; clearing the preview
        // without checking its own press would wipe the light mode's solid tint.
        PreviewButtonModel idle(manager, SystemAppearance::dark);
        released.setPressed(true);
    }
    EXPECT_EQ(previewedTint(), MenuBarTintKind::solid) << "a button never held leaves another's preview";
}

// The button in a window of the application, pressed with the mouse.
class PreviewButtonTest : public PreviewButtonModelTest {
protected:
    PreviewButtonTest() {
        window.setGeometry(100, 100, 300, 80);
        (new QVBoxLayout(&window))->addWidget(button);
        window.show();
        settleAll();
    }

    QPoint centre() const { return button->rect().center(); }

    QWidget window;
    // Created without a parent before the constructor body runs; the layout then hands it to the
    // window, which deletes it. A test that deletes it first takes it out of the window's
    // children, so it is not deleted twice.
    PreviewButton* button = new PreviewButton(manager, SystemAppearance::dark);
};

TEST_F(PreviewButtonTest, HeldItPreviewsAndLetGoOrDraggedOffItDoesNot) {
    EXPECT_EQ(button->text(), "Hold to Preview");
    const QSize text = button->fontMetrics().size(Qt::TextSingleLine, button->text());
    // The hint is the title's size plus 20 across and 6 down: a title of 90 by 16 gives 110 by 22.
    EXPECT_EQ(button->sizeHint(), QSize(text.width() + 20, text.height() + 6));
    QTest::mousePress(button, Qt::LeftButton, {}, centre());
    EXPECT_EQ(previewedTint(), MenuBarTintKind::gradient);
    EXPECT_TRUE(button->model().isPressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre());
    EXPECT_EQ(manager.previewConfiguration.get(), std::nullopt);

    QTest::mousePress(button, Qt::LeftButton, {}, centre());
    // A move has no button of its own, but the left one must be among those held, or a Qt button
    // does not take it for a drag. The point lies outside the button's rectangle.
    QMouseEvent away(QEvent::MouseMove, QPointF(-40, -40), button->mapToGlobal(QPointF(-40, -40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &away);
    EXPECT_EQ(manager.previewConfiguration.get(), std::nullopt) << "dragged off, it no longer reports itself held";
    // The late release outside the button must not bring the preview back.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-40, -40));
    EXPECT_EQ(manager.previewConfiguration.get(), std::nullopt);
}

TEST_F(PreviewButtonTest, HeldWhileItsWindowClosesOrItGoesAwayTheMenuBarReturnsToTheModeInForce) {
    QTest::mousePress(button, Qt::LeftButton, {}, centre());
    // Without a preview to begin with, the check after hiding would pass for no reason.
    ASSERT_TRUE(manager.previewConfiguration.get().has_value());
    // No mouse release reaches the button here, so hiding has to end the hold.
    window.hide();
    EXPECT_EQ(manager.previewConfiguration.get(), std::nullopt);
    window.show();
    settleAll();
    EXPECT_FALSE(button->isDown());

    QTest::mousePress(button, Qt::LeftButton, {}, centre());
    ASSERT_TRUE(manager.previewConfiguration.get().has_value());
    delete button;
    EXPECT_EQ(manager.previewConfiguration.get(), std::nullopt);
}

// The capsule is the kit's glass of the window's appearance at each switch, so that its title, white on the dark
// window, reads: the light glass stayed near white under it.
TEST_F(PreviewButtonTest, TheGlassIsTheKitsOfTheWindowsAppearanceAtEachSwitch) {
    // Dark comes twice so that the way back from light is tested as well as the way there.
    for (const SystemAppearance shown : {SystemAppearance::dark, SystemAppearance::light, SystemAppearance::dark}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        // Beside the title, inside the capsule: the glass over the window's ground.
        const QColor seen = drawnAt(window, *button, QPoint(button->height() / 2 + 1, button->height() / 2));
        // Lightness runs from 0 to 255, so 128 splits it in half: the glass must fall in the lower
        // half on a dark window and in the upper half on a light one.
        EXPECT_EQ(seen.lightness() < 128, dark) << seen.name().toStdString();
    }
}

}  // namespace
}  // namespace vell::test
