/*
 * Runs the whole settings pane offscreen and treats it as a person would: tests find visible
 * widgets by object name, click them and read back texts, enabled states and the list of profiles.
 * showPane() builds the pane on the fixture model's dependencies, so stores and changes made
 * through the fixture reach the pane as well. After a click or a change, settleWindows() has to
 * run before anything is read, because the effects pass through both Qt's event queue and the
 * fixture's tasks. The last test uses the platform's real file panels and answers them from a
 * timer.
 */
#include "Platform/AppKit/Popover.h"
#include "Vell/UI/Kit/ElidedLabel.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Kit/ZelMenu.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Settings/ProfileSettingsPane.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/UI/Settings/ProfilesPaneFixture.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {
namespace {

using namespace std::chrono_literals;

// The pane offscreen in a window of the test's, over the model's world with a model of its own: its rows, sections
// and alerts as the person meets them.
class ProfileSettingsPaneTest : public test::ProfileSettingsPaneModelTest {
protected:
    // This body runs before the base fixture's members are destroyed, so the pane goes with its
    // window while the manager and the platform it uses still exist. Settling afterwards handles
    // what the deletion left queued.
    ~ProfileSettingsPaneTest() override {
        delete window;
        settleWindows();
    }

    ProfileSettingsPane& showPane() { return showPane(model->dependencies()); }
    // Adding the pane to the layout makes it a child of the window, which then owns it and deletes
    // it. The pane member points to the latest one only, so a test calls this once.
    ProfileSettingsPane& showPane(const ProfileSettingsPaneDependencies& dependencies) {
        pane = new ProfileSettingsPane(dependencies, platform.events());
        window->layout()->addWidget(pane);
        window->show();
        settleWindows();
        return *pane;
    }
    // An event may start a task, and a task may post further events, so the two queues are worked
    // through in turn. Three rounds bound the chain; a longer one would not be finished when this
    // returns.
    void settleWindows() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    // Hidden rows remain among the pane's children, so visibility is checked as well as the id.
    // Null means that the profile has no row on screen.
    QWidget* row(const UUID& id) const {
        for (QWidget* shown : pane->findChildren<QWidget*>("profileRow")) {
            if (shown->isVisible() && shown->property("profileID").toString().toStdString() == id.string()) return shown;
        }
        return nullptr;
    }
    // The profile must have a visible row, as the result of row() is used without a check. A row
    // that lacks the button gives null.
    QPushButton* button(const UUID& id, const char* name) const { return row(id)->findChild<QPushButton*>(name); }
    // Returns the first visible match. Null covers both a widget that does not exist and one that
    // is hidden, so tests can read it as "not on screen".
    template <class Widget = QWidget>
    Widget* shown(const char* name) const {
        for (Widget* widget : pane->findChildren<Widget*>(name)) {
            if (widget->isVisible()) return widget;
        }
        return nullptr;
    }
    // The search starts at the window, which finds an alert whether its parent is the window or
    // the pane inside it.
    QDialog* alert() const {
        for (QDialog* dialog : window->findChildren<QDialog*>("alert")) {
            if (dialog->isVisible()) return dialog;
        }
        return nullptr;
    }
    // A failed ASSERT leaves only this helper. The calling test goes on, so its later checks may
    // fail as a consequence.
    void pressAlertButton(const char* name) {
        ASSERT_NE(alert(), nullptr);
        alert()->findChild<QPushButton*>(name)->click();
        settleWindows();
    }

    // Must stay above window: members are initialised in the order of their declaration, and a
    // QWidget cannot be made before the application exists.
    QApplication& application = test::offscreenApplication();
    // Stays hidden until showPane(), so nothing inside it counts as visible before then. It has no
    // parent and is deleted by the destructor.
    QWidget* window = [] {
        auto* made = new QWidget;
        made->setGeometry(200, 200, 760, 640);
        new QVBoxLayout(made);
        return made;
    }();
    ProfileSettingsPane* pane = nullptr;
};

TEST_F(ProfileSettingsPaneTest, WithoutProfilesOnlyTheProfilesSectionShowsAndTheOthersComeWithTheFirstProfile) {
    showPane();
    EXPECT_NE(shown<QLabel>("noProfilesText"), nullptr);
    EXPECT_NE(shown<QPushButton>("importProfilesButton"), nullptr);
    EXPECT_EQ(shown<QPushButton>("exportProfilesButton"), nullptr);
    EXPECT_EQ(shown("autoSwitchSection"), nullptr);
    EXPECT_EQ(shown("perSpaceSection"), nullptr);
    EXPECT_FALSE(shown<QPushButton>("saveCurrentButton")->isEnabled());

    shown<QLineEdit>("newProfileNameField")->setText(" \t");
    EXPECT_FALSE(shown<QPushButton>("saveCurrentButton")->isEnabled()) << "blanks and tabs only";
    // The button goes by the trimmed name and the save stores it trimmed, so "  Travel " appears
    // in the list as "Travel".
    shown<QLineEdit>("newProfileNameField")->setText("  Travel ");
    ASSERT_TRUE(shown<QPushButton>("saveCurrentButton")->isEnabled());
    shown<QPushButton>("saveCurrentButton")->click();
    settleWindows();
    EXPECT_EQ(names(), std::vector<std::string>{"Travel"});
    EXPECT_EQ(shown<QLabel>("noProfilesText"), nullptr);
    EXPECT_EQ(shown<QLineEdit>("newProfileNameField")->text(), "");
    EXPECT_NE(shown("autoSwitchSection"), nullptr);
    EXPECT_NE(shown("perSpaceSection"), nullptr);
    EXPECT_NE(shown<QPushButton>("exportProfilesButton"), nullptr);
    EXPECT_TRUE(shown<QLabel>("activeProfileMark")->property("isActive").toBool()) << "the new profile is active";
}

// The symbols of the pane's buttons take the window's appearance at each switch: drawn once, they stayed near black
// on the dark glass.
TEST_F(ProfileSettingsPaneTest, TheButtonsSymbolsTakeTheWindowsAppearanceAtEachSwitch) {
    // The stored profile is needed for the buttons below: without one there is no row, and the
    // export button is hidden.
    const UUID id = store("Travel");
    showPane();
    // The buttons are looked up once and kept, so the same widgets have to change their icons at
    // each switch.
    const std::vector<QAbstractButton*> buttons{
        shown<QPushButton>("importProfilesButton"), shown<QPushButton>("exportProfilesButton"),
        button(id, "previewProfileButton"), row(id)->findChild<ZelMenu*>("moreProfileActionsMenu")->button()};
    ASSERT_THAT(buttons, ::testing::Each(::testing::NotNull()));
    // Dark comes twice, so the way back from light is covered as well as the first change.
    for (const SystemAppearance look : {SystemAppearance::dark, SystemAppearance::light, SystemAppearance::dark}) {
        const bool dark = look == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window->setPalette(windowPalette(look));
        for (const QAbstractButton* each : buttons) {
            // Symbols must contrast with the window: lightness above 160 counts as light ink,
            // expected on dark, and anything up to 160 as dark ink, expected on light.
            const int ink = test::inkLightness(each->icon().pixmap(each->iconSize()).toImage());
            EXPECT_EQ(ink > 160, dark) << each->objectName().toStdString() << " " << ink;
        }
    }
}

TEST_F(ProfileSettingsPaneTest, ApplyMovesTheMarkAndDisablesEveryApplyUntilTheLayoutApplyHasEnded) {
    const UUID desk = store("Desk");
    const UUID travel = store("Travel");
    profiles.activeProfileID.set(desk);
    showPane();
    EXPECT_TRUE(row(desk)->findChild<QLabel*>("activeProfileMark")->property("isActive").toBool());
    EXPECT_FALSE(row(travel)->findChild<QLabel*>("activeProfileMark")->property("isActive").toBool());
    EXPECT_FALSE(button(desk, "applyProfileButton")->isEnabled()) << "the active row";
    // An ASSERT, because click() on a disabled button does nothing and the checks below would then
    // fail for a reason hard to see.
    ASSERT_TRUE(button(travel, "applyProfileButton")->isEnabled());

    button(travel, "applyProfileButton")->click();
    settleWindows();
    EXPECT_TRUE(row(travel)->findChild<QLabel*>("activeProfileMark")->property("isActive").toBool());
    EXPECT_FALSE(button(desk, "applyProfileButton")->isEnabled()) << "disabled while the apply runs";
    // Desk is no longer the active profile, so only the running apply keeps its button disabled.
    // Once the two seconds are over it must be enabled.
    time.advance(2s);
    settleWindows();
    EXPECT_TRUE(button(desk, "applyProfileButton")->isEnabled());
}

// A name of ten thousand characters, as an import once stored one: its row shows what fits, cut with an ellipsis,
// and keeps every button inside the window.
TEST_F(ProfileSettingsPaneTest, ARowCutsALongNameAndKeepsItsButtonsInTheWindow) {
    const std::string longName(10000, 'W');
    const UUID desk = store(longName);
    const UUID sofa = store("Sofa");
    showPane();
    const auto* name = row(desk)->findChild<ElidedLabel*>("profileName");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().endsWith(QStringLiteral("\u2026"))) << name->text().size();
    // How many characters fit depends on the font, so the bound is a loose one. It still rules out
    // a label that drops just a few of the ten thousand characters.
    EXPECT_LT(name->text().size(), 200);
    EXPECT_EQ(name->toolTip().toStdString(), longName);
    EXPECT_EQ(row(sofa)->findChild<ElidedLabel*>("profileName")->text(), "Sofa");
    // The tooltip carries the full name only where the row had to cut it, and "Sofa" fits.
    EXPECT_TRUE(row(sofa)->findChild<ElidedLabel*>("profileName")->toolTip().isEmpty());
    for (const char* control : {"previewProfileButton", "applyProfileButton", "updateProfileMenu",
                                "moreProfileActionsMenu"}) {
        SCOPED_TRACE(control);
        const QWidget* shownControl = row(desk)->findChild<QWidget*>(control);
        ASSERT_NE(shownControl, nullptr);
        // A control's position is relative to its parent, so it is mapped into the window first.
        // contains() then holds only if the whole control lies inside, not just its left edge.
        const QRect inWindow(shownControl->mapTo(window, QPoint(0, 0)), shownControl->size());
        EXPECT_TRUE(window->rect().contains(inWindow)) << inWindow.x() << "+" << inWindow.width();
    }
}

TEST_F(ProfileSettingsPaneTest, TheAlertsAskBeforeDeletingAndShowWhatFailed) {
    const UUID desk = store("Desk");
    const UUID travel = store("Travel");
    showPane();
    pane->model().requestDelete(travel);
    settleWindows();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->findChild<QLabel*>("alertMessage")->text(), "Delete Profile?");
    EXPECT_EQ(alert()->findChild<QLabel*>("alertInformativeText")->text(),
              "Are you sure you want to delete the profile \"Travel\"? This cannot be undone.");
    // The buttons are numbered in order: the first goes ahead and the second cancels. An error
    // alert is closed with its first button.
    pressAlertButton("alertButton2");
    EXPECT_EQ(names(), (std::vector<std::string>{"Desk", "Travel"})) << "Cancel deletes nothing";
    // Cancelling dropped the request, so it has to be made again before the deletion can be
    // confirmed.
    pane->model().requestDelete(travel);
    settleWindows();
    pressAlertButton("alertButton1");
    EXPECT_EQ(names(), std::vector<std::string>{"Desk"});

    damage(desk);
    // Opening a preview reads the profile's file, so a damaged one turns a plain click into an
    // error alert.
    button(desk, "previewProfileButton")->click();
    settleWindows();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->findChild<QLabel*>("alertMessage")->text(), "Error");
    EXPECT_FALSE(alert()->findChild<QLabel*>("alertInformativeText")->text().isEmpty());
    pressAlertButton("alertButton1");
    // Closing the alert has to clear the error in the model too, so that the two agree about
    // whether one is showing.
    EXPECT_FALSE(pane->model().showingError());
    EXPECT_EQ(pane->model().errorMessage(), std::nullopt);
}

TEST_F(ProfileSettingsPaneTest, OnePreviewAtATimeBelowItsButtonAndClosingItClearsIt) {
    const UUID desk = store("Desk");
    const UUID travel = store("Travel");
    showPane();
    button(desk, "previewProfileButton")->click();
    settleWindows();
    ASSERT_NE(pane->previewPopover(), nullptr);
    EXPECT_TRUE(pane->previewPopover()->isShown());
    EXPECT_EQ(pane->previewPopover()->contentView()->findChild<QLabel*>("profilePreviewName")->text(), "Desk");

    button(travel, "previewProfileButton")->click();
    settleWindows();
    ASSERT_NE(pane->previewPopover(), nullptr);
    EXPECT_EQ(pane->previewPopover()->contentView()->findChild<QLabel*>("profilePreviewName")->text(), "Travel");
    EXPECT_EQ(pane->model().previewedProfile()->id, travel) << "the first popover's close leaves the second";

    // Here the change starts at the popover and not at a button: its closing must empty the
    // model's preview, and the pane must let go of the popover.
    pane->previewPopover()->performClose();
    settleWindows();
    EXPECT_EQ(pane->model().previewedProfile(), std::nullopt);
    EXPECT_EQ(pane->previewPopover(), nullptr);
}

TEST_F(ProfileSettingsPaneTest, WhileTheActiveSpaceIsNotListedTheSettlingTextStandsInForItsPicker) {
    store("Desk");
    ProfileSettingsPaneDependencies dependencies = model->dependencies();
    // This id stands for an active Space that the list of Spaces does not hold. The function below
    // captures the variable by reference, so assigning to it later changes what the pane is told.
    SpaceID active = 987654;
    dependencies.activeSpace = [&active] { return SpaceInfo{.spaceID = active}; };
    showPane(dependencies);
    EXPECT_NE(shown<QLabel>("spaceSettlingText"), nullptr);
    EXPECT_EQ(shown("spaceProfilePicker"), nullptr);

    // The id is read before the switch, so the pane is told of the first Space and the picker ends
    // up reading "Desktop 1", although the world has moved on to the second. The switch is there
    // to announce a change of Space, which makes the pane ask again.
    active = platform.windowServer().getActiveSpace();
    world.switchSpace(builtIn, world.addSpace(builtIn, sim::SpaceKind::ordinary));
    settleWindows();
    EXPECT_EQ(shown<QLabel>("spaceSettlingText"), nullptr) << "until a change of Space brings one that is listed";
    ASSERT_NE(shown<ZelPicker>("spaceProfilePicker"), nullptr);
    EXPECT_EQ(shown<ZelPicker>("spaceProfilePicker")->rowTitle()->text(), "Desktop 1");
}

// Answers the file panel named `name` once it shows, through `answer`, and notes how it was set up.
void answerPanel(const char* name, std::function<void(QFileDialog&)> answer) {
    // A panel blocks its caller until it is closed, so the answer is queued before the panel
    // opens, and the zero timer fires in the panel's own event loop. The answer has to accept or
    // reject the dialog, or the caller would never get its result.
    QTimer::singleShot(0, [name, answer = std::move(answer)] {
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(shown); dialog && dialog->objectName() == name) {
                answer(*dialog);
                return;
            }
        }
        ADD_FAILURE() << "no " << name;
    });
}

TEST_F(ProfileSettingsPaneTest, ThePlatformsPanelsOfferJSONFilesTheSaveOneSuggestingTheNameAndMakingFolders) {
    // These are the platform's own panels, in place of the prepared answers that the other tests
    // use.
    const ProfileFilePanels panels = ProfileFilePanels::system();
    answerPanel("savePanel", [this](QFileDialog& dialog) {
        EXPECT_TRUE(dialog.nameFilters().join(' ').contains("*.json")) << dialog.nameFilters().join(' ').toStdString();
        EXPECT_FALSE(dialog.testOption(QFileDialog::ReadOnly)) << "folders may be created";
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // Points the panel at the test's own folder, so the outcome does not depend on the
        // directory the tests run in.
        dialog.setDirectory(QString::fromStdString(folder.path().string()));
        dialog.selectFile("Home-Office.json");
        // QFileDialog declares accept() as protected, so it is called by name through Qt's
        // meta-object system.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const std::optional<std::filesystem::path> chosen = panels.chooseExportFile("Home-Office.json");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->filename(), "Home-Office.json");

    answerPanel("openPanel", [](QFileDialog& dialog) {
        EXPECT_TRUE(dialog.nameFilters().join(' ').contains("*.json"));
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile) << "one file, no folders";
        // Rejecting is what Cancel does, and it must come back as no path at all, not as an empty
        // one.
        dialog.reject();
    });
    EXPECT_EQ(panels.chooseImportFile(), std::nullopt) << "cancelled";
}

}  // namespace
}  // namespace vell
