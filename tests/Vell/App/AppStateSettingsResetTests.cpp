/*
 * These tests change a group of settings through their live models and then reset them, once by
 * calling resetAllSettings() directly and once by clicking through the Advanced pane and its
 * confirmation alert. The fixture's constructor makes the changes, so a test body starts from an
 * altered state. Results are read back from the defaults store, the settings models, the
 * appearance manager and the move failure ledger. The pane route depends on order: the window has
 * to be opened and settled before the pane can be found, and the alert exists only after the reset
 * button was clicked.
 */
#include "Vell/App/AppWindows.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/UI/Settings/AdvancedSettingsPane.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace vell {
namespace {

// Settings a person changed from their built-in values, and the reset of all of them, through the Advanced
// pane of the settings window the application opens.
class SettingsResetTest : public test::AppStateTest {
protected:
    // The values differ from those the reset is expected to leave, for example an interval of 7
    // against 15 and a retention of 9 against 2, so a reset that did nothing would fail. The last
    // two advanced settings are set because they must survive it.
    SettingsResetTest() {
        AppSettings& settings = appState->settings();
        settings.general().rehideInterval.set(7);
        settings.general().showOnHover.set(true);
        settings.advanced().enableAlwaysHiddenSection.set(true);
        settings.advanced().searchSectionOrder.set(
            {MenuBarSectionName::alwaysHidden, MenuBarSectionName::visible, MenuBarSectionName::hidden});
        settings.advanced().diagnosticLogRetentionDays.set(9);
        settings.advanced().surfaceItemsSeekingAttention.set(true);
        settings.advanced().alwaysUseAppIconForMenuBarItems.set(true);
        MenuBarAppearanceConfigurationV2 tinted = appState->appearanceManager().configuration.get();
        tinted.leftMargin = 12;
        appState->appearanceManager().setConfiguration(tinted);
        // Member initialisers run before this body, so `failing` is already built here although it
        // is declared further down, as are the layer and the windows.
        appState->itemManager().moves().failureLedger().recordFailure(failing, false, ContinuousClock::now());
    }

    bool failingBacksOff() const {
        return appState->itemManager().moves().failureLedger().isBackingOff(failing, ContinuousClock::now());
    }
    // The pane is selected before the window opens, so the window comes up on it. The 200 ms take
    // the simulated clock past the 100 ms pause that openWindow() leaves before activating the
    // application.
    void openAdvancedPane() {
        appState->navigationState().settingsNavigationIdentifier.set(SettingsNavigationIdentifier::advanced);
        appState->openWindow(ZelWindowIdentifier::settings);
        time.advance(std::chrono::milliseconds(200));
        settleWindows();
    }
    // Qt's event queue and the test's own loop are separate, and work run by one may post to the
    // other, so they are drained in turn over three rounds.
    void settleWindows() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    AdvancedSettingsPane* pane() const {
        // Null when the window is not open or has no such child. The cast is unchecked, so this
        // object name has to stay with an AdvancedSettingsPane.
        ZelWindow* window = windows.window(ZelWindowIdentifier::settings);
        // The pane has no meta-object of its own: it is found by its name.
        return window ? static_cast<AdvancedSettingsPane*>(window->findChild<QWidget*>("advancedSettingsPane")) : nullptr;
    }
    // Needs the settings window to be open. Dialogs that are not visible are skipped, so an alert
    // already answered but still a child of the window is not taken for the current one.
    QDialog* alert() const {
        for (QDialog* dialog : windows.window(ZelWindowIdentifier::settings)->findChildren<QDialog*>("alert")) {
            if (dialog->isVisible()) return dialog;
        }
        return nullptr;
    }
    void answer(const char* button) {
        QDialog* shown = alert();
        // A failed ASSERT ends only this helper; the calling test runs on after it.
        ASSERT_NE(shown, nullptr);
        shown->findChild<QPushButton*>(button)->click();
        settleWindows();
    }
    // An empty optional compares unequal to a PlistValue, so the expectations need a value to be
    // there under the key.
    std::optional<PlistValue> stored(const char* key) const { return defaults.value(key); }

    // Built by a lambda called on the spot, which lets the member be const although its tag is
    // assigned after construction.
    const MenuBarItem failing = [] {
        MenuBarItemFacts facts;
        facts.window.ownerName = "Flaky";
        MenuBarItem item{facts};
        item.tag = {MenuBarItemTag::Namespace::string("com.example.app"), "Flaky", 9, 0};
        return item;
    }();
    // Declared before the windows so that it is constructed first and destroyed after them.
    WindowLayer layer{platform, loop};
    AppWindows windows{*appState, platform.windowServer(), platform.workspace(), platform.host(), platform.events(),
                       platform.keyboard(), platform.systemSound(), platform.pasteboard(), defaults,
                       platform.screens(), platform.accessibility()};
};

TEST_F(SettingsResetTest, TheResetPutsTheCoveredSettingsBackThroughTheirModelsAndKeepsTheRest) {
    appState->resetAllSettings();
    EXPECT_EQ(stored("RehideInterval"), PlistValue(15.0));
    EXPECT_EQ(stored("ShowOnHover"), PlistValue(false));
    EXPECT_EQ(stored("EnableAlwaysHiddenSection"), PlistValue(false));
    EXPECT_EQ(stored("SearchSectionOrder"),
              PlistValue(PlistArray{PlistValue("visible"), PlistValue("hidden"), PlistValue("alwaysHidden")}));
    EXPECT_EQ(stored("DiagnosticLogRetentionDays"), PlistValue(std::int64_t{2}));
    EXPECT_EQ(appState->appearanceManager().configuration.get(), MenuBarAppearanceConfigurationV2::defaultConfiguration());
    EXPECT_FALSE(failingBacksOff()) << "the failure history is gone";

    EXPECT_EQ(stored("SurfaceItemsSeekingAttention"), PlistValue(true)) << "kept";
    EXPECT_TRUE(appState->settings().advanced().alwaysUseAppIconForMenuBarItems.get()) << "kept";
}

TEST_F(SettingsResetTest, TheAdvancedPanesButtonAsksFirstAndCancelChangesNothing) {
    openAdvancedPane();
    ASSERT_NE(pane(), nullptr);
    ASSERT_EQ(pane()->resetButton()->text(), "Reset Vell");
    pane()->resetButton()->click();
    settleWindows();
    ASSERT_NE(alert(), nullptr);
    EXPECT_TRUE(pane()->isConfirmingReset());
    EXPECT_EQ(alert()->findChild<QLabel*>("alertMessage")->text(), "Reset all settings?");
    EXPECT_EQ(alert()->findChild<QLabel*>("alertInformativeText")->text(),
              "This will reset all settings to their default values. This action cannot be undone.");
    EXPECT_EQ(alert()->findChild<QPushButton*>("alertButton1")->text(), "Reset");
    // The second button is Cancel: the interval stays at 7 and the recorded failure still counts.
    // The reset is then asked for again in the same window, which shows that a cancelled question
    // can be put a second time.
    answer("alertButton2");
    EXPECT_FALSE(pane()->isConfirmingReset());
    EXPECT_EQ(stored("RehideInterval"), PlistValue(7.0)) << "Cancel";
    EXPECT_TRUE(failingBacksOff());

    pane()->resetButton()->click();
    settleWindows();
    answer("alertButton1");
    EXPECT_FALSE(pane()->isConfirmingReset());
    EXPECT_EQ(stored("RehideInterval"), PlistValue(15.0));
    EXPECT_EQ(stored("EnableAlwaysHiddenSection"), PlistValue(false));
    EXPECT_FALSE(failingBacksOff());
}

}  // namespace
}  // namespace vell
