/*
 * Checks that the Appearance pane shows nothing but the appearance editor and that this editor and
 * the popover's stay in step. Edits made by clicking in one reach the other through the shared
 * manager once settleAll has run. What belongs to the editor alone, such as an open reset prompt,
 * ends with its pane, while the edit itself remains.
 */
#include "Vell/UI/Appearance/MenuBarAppearanceEditor.h"
#include "Vell/UI/Settings/MenuBarAppearanceSettingsPane.h"
#include "tests/Vell/MenuBar/AppearanceEditorFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace vell::test {
namespace {

// The Appearance pane beside the editor's popover content, both on the application's one appearance manager.
class MenuBarAppearanceSettingsPaneTest : public AppearanceEditorWindowTest {
protected:
    // Both editors are built from these sources, so they share the manager and the hiddenBySystem
    // observable.
    MenuBarAppearanceEditorSources sources() {
        return {manager, platform.host(), platform.workspace(), hiddenBySystem, [] { return true; }};
    }
    MenuBarAppearanceSettingsPane& makePane() {
        return place(new MenuBarAppearanceSettingsPane(
            {.sources = sources(), .events = platform.events(), .colorPanel = [this]() -> ColorPanel& { return panel; }}));
    }
    // Pane and popover each hold a toggle of this name, so the search has to start from the editor
    // that is meant.
    static QCheckBox& dynamicToggle(const QWidget& editor) { return *editor.findChild<QCheckBox*>("dynamicToggle"); }

    Observable<bool> hiddenBySystem{false};
};

TEST_F(MenuBarAppearanceSettingsPaneTest, ItHoldsOnlyTheEditorInItsSettingsPlaceWhichSharesEveryEditWithThePopover) {
    // A pointer and not a reference, since the pane is deleted and made anew further down.
    MenuBarAppearanceSettingsPane* pane = &makePane();
    EXPECT_EQ(pane->findChildren<QWidget*>("appearanceEditor").size(), 1);
    EXPECT_EQ(pane->editor().parentWidget(), pane);
    EXPECT_EQ(pane->editor().model().location(), MenuBarAppearanceEditorLocation::settings);
    EXPECT_EQ(pane->findChild<QLabel*>("editorTitle"), nullptr) << "no heading";
    EXPECT_EQ(pane->findChild<QPushButton*>("done"), nullptr);
    for (QLabel* label : pane->findChildren<QLabel*>()) EXPECT_NE(label->text(), "Menu Bar Appearance");

    auto& popover = place(new MenuBarAppearanceEditor(sources(), MenuBarAppearanceEditorLocation::panel, {}, context));
    dynamicToggle(pane->editor()).click();
    settleAll();
    EXPECT_TRUE(manager.effectiveConfiguration.get().isDynamic);
    EXPECT_TRUE(dynamicToggle(popover).isChecked()) << "the popover shows the pane's edit";
    dynamicToggle(popover).click();
    settleAll();
    EXPECT_FALSE(dynamicToggle(pane->editor()).isChecked()) << "the pane shows the popover's edit";

    // Turned on once more so that there is an edit left to outlive the pane.
    dynamicToggle(pane->editor()).click();
    settleAll();
    pane->findChild<QPushButton*>("reset")->click();
    settleAll();
    ASSERT_TRUE(pane->editor().model().isResetPromptPresented());
    // The pane goes while its prompt is open. The alert hangs from the window, so its button can
    // still be pressed, and that press must neither need the deleted editor nor undo the edit.
    delete pane;
    window.findChild<QWidget*>("alert")->findChild<QPushButton*>("alertButton1")->click();
    settleAll();
    pane = &makePane();
    EXPECT_FALSE(pane->editor().model().isResetPromptPresented()) << "the editor's own state starts afresh";
    EXPECT_TRUE(dynamicToggle(pane->editor()).isChecked()) << "the edit lives in the manager";
}

}  // namespace
}  // namespace vell::test
