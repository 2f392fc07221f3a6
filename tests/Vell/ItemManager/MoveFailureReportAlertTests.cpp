/*
 * Checks how a move-failure alert gains its save button and how a chosen save reaches disk and the
 * Finder. The first test works on a bare Alert; the others show real Qt dialogs and answer them by
 * object name, as a person would. Without a window the presenting call blocks, so answers are
 * queued before it; with a window the alert and panel are sheets, and the test answers them after
 * the call returns. The outcome is read from the file written and from the files the simulated
 * world has revealed.
 */
#include "Platform/PlatformBinding.h"
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/TemporaryFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Report = MoveFailureDiagnosticReport;

// Spelled out in full because the alert's text is compared with it as a whole, so any change to
// the wording has to be made here too.
constexpr const char* kNote =
    "The report retains installed-app identities, menu-item titles and status text, and display/menu-bar geometry "
    "for debugging. It attempts to redact other potentially sensitive information, but redaction cannot be "
    "guaranteed. Review the report before sharing it.";

// With no button or just one, the result is a plain OK followed by the save button. With more, the
// first is renamed to OK and the rest keep their titles and order. The returned response is 1000
// plus the save button's position counted from zero, so three buttons put it at position 3 and
// give 1003.
TEST(MoveFailureReportAlertTest, TheSaveButtonComesLastAfterAnOKButton) {
    struct Case {
        std::vector<std::string> buttons;
        std::vector<std::string> result;
        ModalResponse saveResponse;
    };
    const std::vector<Case> cases = {
        {{}, {"OK", "Save Diagnostic Report\u2026"}, 1001},
        {{"Dismiss"}, {"OK", "Save Diagnostic Report\u2026"}, 1001},
        {{"Dismiss", "Retry", "Help"}, {"OK", "Retry", "Help", "Save Diagnostic Report\u2026"}, 1003},
    };
    for (const Case& c : cases) {
        Alert alert;
        for (const std::string& title : c.buttons) alert.addButton(title);
        EXPECT_EQ(Report::addSaveButton(alert), c.saveResponse) << c.buttons.size();
        EXPECT_EQ(alert.buttonTitles(), c.result) << c.buttons.size();
    }
}

// The alert and save panel on the simulated Mac, where a saved report is shown in the Finder.
class MoveFailureReportAlertOnMacTest : public sim::test::SimulatedMacTest {
protected:
    // Qt needs an application object before the first widget is made, so the fixture sees to it
    // before a test body runs.
    MoveFailureReportAlertOnMacTest() { offscreenApplication(); }

    // Once a dialog is up, `answer` acts on it as the person would.
    static void whenShown(std::function<void(QWidget&)> answer) {
        // The zero timer fires only once an event loop turns, which here is the loop of the dialog
        // that opens next. It must therefore be armed before the call that opens the dialog, since
        // that call doesn't return until the dialog is answered.
        QTimer::singleShot(0, [answer = std::move(answer)] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
        });
    }
    // Buttons are found by object names counted from 1. On an alert built without buttons,
    // alertButton1 is the added OK and alertButton2 the save button.
    static void click(QWidget& alert, const char* button) { alert.findChild<QPushButton*>(button)->click(); }
    static void saveAs(QWidget& panel, const fs::path& file) {
        auto& dialog = dynamic_cast<QFileDialog&>(panel);
        dialog.selectFile(QString::fromStdString(file.string()));
        // QFileDialog makes accept protected, so it is called by name through the meta-object
        // instead of directly.
        QMetaObject::invokeMethod(&dialog, "accept");
    }
    // Ends the dialogs that closed, as the event loop would.
    static void deleteClosedDialogs() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // No buttons are added, so these alerts end up with exactly OK and the save button.
    static Alert alertWithText(std::string text) {
        Alert alert;
        alert.messageText = "Couldn't move Item right now.";
        alert.informativeText = std::move(text);
        return alert;
    }

    PlatformBinding binding{platform};
    TemporaryFolder folder{"saved-report"};
    const Report report{"the report\n", "Vell-move-diagnostic-2026-12-17-061500.txt"};
};

TEST_F(MoveFailureReportAlertOnMacTest, AModalAlertAddsThePrivacyNoteAndSavesThroughThePanel) {
    const fs::path file = folder.path() / "saved.txt";
    whenShown([&](QWidget& alert) {
        EXPECT_EQ(alert.findChild<QLabel*>("alertInformativeText")->text().toStdString(),
                  std::string("It failed.\n\n") + kNote);
        // The answer to the panel is queued before the click, because the click leads into the
        // panel's own event loop and nothing after it would run in time.
        whenShown([&](QWidget& panel) {
            EXPECT_EQ(panel.objectName(), "savePanel");
            EXPECT_EQ(panel.windowTitle(), "Save Diagnostic Report");
            saveAs(panel, file);
        });
        click(alert, "alertButton2");
    });
    // A null window makes this a blocking call: alert and panel have both been answered when it
    // returns, so the file can be read on the next line.
    Report::presentSaveAlert(alertWithText("It failed."), nullptr, report, platform.workspace());
    EXPECT_EQ(readFile(file), "the report\n");
    EXPECT_THAT(world.revealedFiles(), ElementsAre(file.string()));
}

TEST_F(MoveFailureReportAlertOnMacTest, AnyOtherAnswerOrACancelledPanelSavesNothing) {
    // With an empty informative text the note stands alone, without the blank line that otherwise
    // separates the two.
    whenShown([](QWidget& alert) {
        EXPECT_EQ(alert.findChild<QLabel*>("alertInformativeText")->text().toStdString(), kNote);
        click(alert, "alertButton1");
    });
    Report::presentSaveAlert(alertWithText(""), nullptr, report, platform.workspace());

    whenShown([](QWidget& alert) {
        // Here the save button is pressed but the panel is turned down, so the way to the file is
        // left one step later than in the first half.
        whenShown([](QWidget& panel) { dynamic_cast<QFileDialog&>(panel).reject(); });
        click(alert, "alertButton2");
    });
    Report::presentSaveAlert(alertWithText(""), nullptr, report, platform.workspace());
    EXPECT_THAT(world.revealedFiles(), IsEmpty());
}

TEST_F(MoveFailureReportAlertOnMacTest, OnAWindowTheAlertAndPanelAreSheetsAndAFailedWriteIsShown) {
    QWidget window;
    window.show();
    // No answer is queued this time, as a sheet leaves the call free to return while the alert is
    // still open.
    Report::presentSaveAlert(alertWithText("It failed."), &window, report, platform.workspace());
    auto* alert = window.findChild<QWidget*>("alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    click(*alert, "alertButton2");
    // The closed alert has to be gone before the later search for a child named "alert"; otherwise
    // that search could find this one and pass without an error alert.
    deleteClosedDialogs();
    auto* panel = window.findChild<QFileDialog*>("savePanel");
    ASSERT_NE(panel, nullptr);
    // A plain file named "blocked" takes the place of the folder, so no file can be created
    // beneath it and the write must fail.
    writeFile(folder.path() / "blocked", "");
    saveAs(*panel, folder.path() / "blocked" / "saved.txt");
    deleteClosedDialogs();
    auto* errorAlert = window.findChild<QWidget*>("alert");
    ASSERT_NE(errorAlert, nullptr) << "a failed write is told in an alert on the window";
    EXPECT_THAT(world.revealedFiles(), IsEmpty());
    errorAlert->close();
    deleteClosedDialogs();
}

}  // namespace
}  // namespace vell::test
