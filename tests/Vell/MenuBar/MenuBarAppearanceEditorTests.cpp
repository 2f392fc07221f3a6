/*
 * Exercises the editor's form as a widget tree: a test finds rows and buttons by object name,
 * clicks them and compares the result with the manager's configuration. The editor both writes to
 * the manager and follows it, so a click travels to the manager and comes back as a changed set of
 * rows once settleAll has run. The location given at creation decides whether the form carries its
 * own title and Done button, and the hiddenBySystem observable swaps the whole form for a message.
 */
#include "Vell/UI/Appearance/MenuBarAppearanceEditor.h"
#include "Vell/UI/Appearance/MenuBarBackgroundEditor.h"
#include "tests/Vell/MenuBar/AppearanceEditorFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace vell::test {
namespace {

using Configuration = MenuBarAppearanceConfigurationV2;

// The editor in the popover's place, in a window of the application, following the manager and the simulated Mac.
class MenuBarAppearanceEditorTest : public AppearanceEditorWindowTest {
protected:
    // Builds the editor on the fixture's manager and simulated platform and places it in the test
    // window. A test may set the manager's configuration beforehand, in which case the form starts
    // from it.
    MenuBarAppearanceEditor& makeEditor(MenuBarAppearanceEditorLocation location) {
        return place(new MenuBarAppearanceEditor(
            {manager, platform.host(), platform.workspace(), hiddenBySystem, [] { return true; }}, location,
            [this] { ++doneRuns; }, context));
    }
    bool shows(const QWidget& editor, const char* name) const { return rowShows(editor, name); }

    Observable<bool> hiddenBySystem{false};
    int doneRuns = 0;
};

TEST_F(MenuBarAppearanceEditorTest, TheFormFollowsTheConfigurationAndTheDynamicToggleRemakesItOnce) {
    MenuBarAppearanceEditor& editor = makeEditor(MenuBarAppearanceEditorLocation::panel);
    EXPECT_EQ(editor.findChild<QLabel*>("editorTitle")->text(), "Menu Bar Appearance");
    EXPECT_FALSE(shows(editor, "reset")) << "the default is in force";
    EXPECT_TRUE(shows(editor, "backgroundEditor"));
    EXPECT_FALSE(shows(editor, "lightBackgroundEditor"));

    // The click changes the effective configuration, and the form then trades its single
    // background editor for a light and a dark one. Widgets are looked up again after settleAll,
    // because a remade form need not keep the old ones.
    editor.findChild<QCheckBox*>("dynamicToggle")->click();
    settleAll();
    EXPECT_TRUE(manager.effectiveConfiguration.get().isDynamic);
    EXPECT_TRUE(shows(editor, "lightBackgroundEditor"));
    EXPECT_TRUE(shows(editor, "darkBackgroundEditor"));
    EXPECT_TRUE(shows(editor, "reset"));
    EXPECT_TRUE(editor.findChild<QCheckBox*>("dynamicToggle")->isChecked());

    editor.findChild<QPushButton*>("done")->click();
    // Done runs its callback within the click, so no settling is needed before the count is read.
    EXPECT_EQ(doneRuns, 1);
}

TEST_F(MenuBarAppearanceEditorTest, ResetAsksFirstAndThenBringsBackTheDefault) {
    Configuration shaped = Configuration::defaultConfiguration();
    // A shape other than the default's makes the configuration differ from the default, which is
    // what brings up the reset row and gives the reset something to undo.
    shaped.shapeKind = MenuBarShapeKind::full;
    manager.setConfiguration(shaped);
    MenuBarAppearanceEditor& editor = makeEditor(MenuBarAppearanceEditorLocation::settings);
    // In the settings location the title and Done are absent from the widget tree, not merely
    // hidden, so the lookup gives null.
    EXPECT_EQ(editor.findChild<QLabel*>("editorTitle"), nullptr);
    EXPECT_EQ(editor.findChild<QPushButton*>("done"), nullptr);
    EXPECT_TRUE(shows(editor, "insetToggle"));
    EXPECT_TRUE(shows(editor, "staticShapeEditor"));

    editor.findChild<QPushButton*>("reset")->click();
    settleAll();
    // Searched from the window and not from the editor, so the test does not depend on which
    // widget the alert is attached to.
    auto* alert = window.findChild<QWidget*>("alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->findChild<QLabel*>("alertMessage")->text(), "Reset Menu Bar Appearance");
    EXPECT_TRUE(editor.model().isResetPromptPresented());
    // As a Mac's alert: "Reset" rightmost as the default, "Cancel" left of it.
    QPushButton* resetButton = nullptr;
    QPushButton* cancelButton = nullptr;
    for (auto* button : alert->findChildren<QPushButton*>()) {
        if (button->text() == "Reset") resetButton = button;
        if (button->text() == "Cancel") cancelButton = button;
    }
    // Both pointers stay null if no button has the expected text, so this stops the test before
    // they are dereferenced.
    ASSERT_TRUE(resetButton && cancelButton);
    EXPECT_TRUE(resetButton->isDefault());
    // A widget's x is relative to its parent, so this comparison relies on both buttons sitting in
    // the same container.
    EXPECT_LT(cancelButton->x(), resetButton->x());
    resetButton->click();
    settleAll();
    EXPECT_EQ(manager.effectiveConfiguration.get(), Configuration::defaultConfiguration());
    EXPECT_FALSE(editor.model().isResetPromptPresented());
    EXPECT_FALSE(shows(editor, "reset"));
    EXPECT_FALSE(shows(editor, "staticShapeEditor"));
}

TEST_F(MenuBarAppearanceEditorTest, WhileTheSystemHidesTheMenuBarOnlyItsMessageShows) {
    MenuBarAppearanceEditor& editor = makeEditor(MenuBarAppearanceEditorLocation::panel);
    // Gives the active Space its own override, which the status text and the count of 1 confirm
    // before the menu bar is hidden.
    editor.findChild<QPushButton*>("spaceButton")->click();
    settleAll();
    EXPECT_EQ(editor.findChild<QLabel*>("spaceStatus")->text(),
              "This Space uses a saved override. Changes above apply to this Space only.");
    EXPECT_EQ(editor.findChild<QLabel*>("overridesCount")->text(), "Spaces with overrides: 1");
    hiddenBySystem.set(true);
    settleAll();
    EXPECT_TRUE(shows(editor, "hiddenMenuBarMessage"));
    // The form is taken out of the tree, so its lookup gives null, whereas Done lives outside it
    // and remains.
    EXPECT_EQ(editor.findChild<QWidget*>("appearanceForm"), nullptr);
    EXPECT_FALSE(shows(editor, "reset"));
    EXPECT_TRUE(shows(editor, "done")) << "the popover can still be closed";
}

}  // namespace
}  // namespace vell::test
