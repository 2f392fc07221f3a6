#include "Platform/AppKit/Alert.h"
#include "tests/Support/OffscreenApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <functional>
#include <vector>

namespace vell {
namespace {

// Once the alert is up, `answer` acts on its dialog as the person would.
void whenShown(std::function<void(QWidget&)> answer) {
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

Alert twoButtonAlert() {
    test::offscreenApplication();
    Alert alert;
    alert.messageText = "Apply?";
    alert.informativeText = "Something will happen.";
    alert.addButton("Apply");
    alert.addButton("Cancel");
    alert.showsSuppressionButton = true;
    alert.suppressionButtonTitle = "Don't ask again";
    return alert;
}

TEST(Alert, ShowsItsTextsAndAnswersWithThePressedButton) {
    Alert alert = twoButtonAlert();
    whenShown([](QWidget& dialog) {
        EXPECT_EQ(dialog.findChild<QLabel*>("alertMessage")->text(), "Apply?");
        EXPECT_EQ(dialog.findChild<QLabel*>("alertInformativeText")->text(), "Something will happen.");
        EXPECT_EQ(dialog.findChild<QCheckBox*>("alertSuppressionButton")->text(), "Don't ask again");
        auto* first = dialog.findChild<QPushButton*>("alertButton1");
        EXPECT_EQ(first->text(), "Apply");
        EXPECT_TRUE(first->isDefault());
        dialog.findChild<QPushButton*>("alertButton2")->click();
    });
    EXPECT_EQ(alert.runModal(), kAlertSecondButtonReturn);
    EXPECT_FALSE(alert.isSuppressionButtonChecked);
}

TEST(Alert, ReportsATickedSuppressionBoxAndAClosedDialogAsStop) {
    Alert alert = twoButtonAlert();
    whenShown([](QWidget& dialog) {
        dialog.findChild<QCheckBox*>("alertSuppressionButton")->setChecked(true);
        dialog.findChild<QPushButton*>("alertButton1")->click();
    });
    EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);
    EXPECT_TRUE(alert.isSuppressionButtonChecked);

    Alert plain;
    plain.addButton("OK");
    whenShown([](QWidget& dialog) {
        EXPECT_EQ(dialog.findChild<QCheckBox*>("alertSuppressionButton"), nullptr);
        dialog.close();
    });
    EXPECT_EQ(plain.runModal(), kModalResponseStop);
}

// The application goes on while the alert waits: it is modal to every window, yet returns at once, answers once and
// is gone once answered.
TEST(Alert, AModalAlertThatDoesNotWaitAnswersItsCompletionOnceAndGoes) {
    Alert alert = twoButtonAlert();
    std::vector<ModalResponse> answers;
    alert.beginModal([&answers](ModalResponse response) { answers.push_back(response); });
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr) << "shown at once";
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(answers.empty());
    const QPointer<QWidget> shown(dialog);
    dialog->findChild<QPushButton*>("alertButton1")->click();
    EXPECT_EQ(answers, std::vector<ModalResponse>{kAlertFirstButtonReturn});
    EXPECT_TRUE(shown.isNull() || !shown->isVisible()) << "the dialog went once answered";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A button as the person sees it: how far its pixels lean to blue, on average, and how many are the system's red.
struct DrawnButton {
    double blueOverRed = 0;
    int redPixels = 0;
};
DrawnButton drawn(QPushButton& button) {
    const QImage picture = button.grab().toImage();
    DrawnButton look;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            look.blueOverRed += colour.blue() - colour.red();
            look.redPixels += colour.red() > 180 && colour.green() < 120 && colour.blue() < 120 ? 1 : 0;
        }
    }
    look.blueOverRed /= picture.width() * picture.height();
    return look;
}

// As a Mac draws an alert's buttons: the default one (Return's) filled with the accent, whichever button has the
// focus, a destructive one's title red, and a destructive default filled red.
TEST(Alert, DrawsTheDefaultButtonInTheAccentAndADestructiveActionInRed) {
    test::offscreenApplication();
    Alert alert;
    alert.messageText = "Delete the profile?";
    alert.addButton("Keep");
    alert.addButton("Delete", AlertButtonRole::destructive);
    alert.addButton("Cancel");
    whenShown([](QWidget& dialog) {
        auto& keep = *dialog.findChild<QPushButton*>("alertButton1");
        auto& remove = *dialog.findChild<QPushButton*>("alertButton2");
        auto& cancel = *dialog.findChild<QPushButton*>("alertButton3");
        cancel.setFocus();
        EXPECT_TRUE(keep.isDefault());
        EXPECT_FALSE(cancel.isDefault()) << "the focus moves no default";
        EXPECT_GT(drawn(keep).blueOverRed, 60) << "filled with the accent";
        EXPECT_LT(std::abs(drawn(cancel).blueOverRed), 20) << "a plain bezel";
        EXPECT_GT(drawn(remove).redPixels, 10) << "a red title";
        EXPECT_EQ(drawn(cancel).redPixels, 0);
        cancel.click();
    });
    EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn + 2);

    Alert reset;
    reset.messageText = "Reset all settings?";
    reset.addButton("Reset", AlertButtonRole::destructive);
    reset.addButton("Cancel");
    whenShown([](QWidget& dialog) {
        auto& button = *dialog.findChild<QPushButton*>("alertButton1");
        const QImage picture = button.grab().toImage();
        const QColor middle = picture.pixelColor(4, picture.height() / 2);
        EXPECT_GT(middle.red() - middle.blue(), 80) << "filled red: " << middle.name().toStdString();
        button.click();
    });
    EXPECT_EQ(reset.runModal(), kAlertFirstButtonReturn);
}

// How far inside a button's rectangle its bezel is drawn in a picture of its dialog, on each side: along its middle
// row and down its middle column, to the first pixels that differ from the dialog's background.
struct BezelInsets {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const BezelInsets&) const = default;
};
std::ostream& operator<<(std::ostream& out, const BezelInsets& insets) {
    return out << "left " << insets.left << ", right " << insets.right << ", top " << insets.top << ", bottom "
               << insets.bottom;
}
BezelInsets bezelInsets(const QImage& dialog, const QRect& button) {
    const QColor background = dialog.pixelColor(2, 2);
    const auto drawn = [&](int x, int y) { return dialog.pixelColor(x, y) != background; };
    const QPoint middle = button.center();
    BezelInsets insets;
    while (insets.left < middle.x() - button.left() && !drawn(button.left() + insets.left, middle.y())) ++insets.left;
    while (insets.right < button.right() - middle.x() && !drawn(button.right() - insets.right, middle.y())) ++insets.right;
    while (insets.top < middle.y() - button.top() && !drawn(middle.x(), button.top() + insets.top)) ++insets.top;
    while (insets.bottom < button.bottom() - middle.y() && !drawn(middle.x(), button.bottom() - insets.bottom)) {
        ++insets.bottom;
    }
    return insets;
}

// A Mac's default button stands as tall and as wide as the buttons beside it: its fill covers the outline their
// bezels have, so the row lines up, a destructive default's red fill too.
TEST(Alert, TheFilledDefaultButtonCoversTheOutlineOfItsNeighboursBezel) {
    test::offscreenApplication();
    for (const AlertButtonRole role : {AlertButtonRole::normal, AlertButtonRole::destructive}) {
        SCOPED_TRACE(role == AlertButtonRole::destructive ? "destructive" : "normal");
        Alert alert;
        alert.messageText = "Reset all settings?";
        alert.addButton("Reset", role);
        alert.addButton("Cancel");
        whenShown([](QWidget& dialog) {
            auto& filled = *dialog.findChild<QPushButton*>("alertButton1");
            auto& plain = *dialog.findChild<QPushButton*>("alertButton2");
            const QImage picture = dialog.grab().toImage();
            EXPECT_EQ(bezelInsets(picture, filled.geometry()), bezelInsets(picture, plain.geometry()));
            filled.click();
        });
        EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);
    }
}

// A sheet takes its window's colours, a dark window's included.
TEST(Alert, ASheetDrawsInItsWindowsPalette) {
    test::offscreenApplication();
    QWidget window;
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    window.setPalette(dark);
    window.show();
    Alert alert;
    alert.messageText = "Remove saved display?";
    alert.addButton("Remove", AlertButtonRole::destructive);
    std::vector<ModalResponse> answers;
    alert.beginSheetModal(window, [&answers](ModalResponse response) { answers.push_back(response); });
    auto* sheet = window.findChild<QWidget*>("alert");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->palette().color(QPalette::Window), QColor(30, 30, 30));
    EXPECT_EQ(sheet->findChild<QLabel*>("alertMessage")->palette().color(QPalette::WindowText), QColor(Qt::white));
    sheet->findChild<QPushButton*>("alertButton1")->click();
    EXPECT_EQ(answers, std::vector<ModalResponse>{kAlertFirstButtonReturn});
}

// However many buttons an alert has and however long their titles, each stands as wide as its title needs, none
// cut, as a Mac's alert widens to hold its buttons.
TEST(Alert, EveryButtonShowsItsWholeTitle) {
    test::offscreenApplication();
    Alert alert;
    alert.messageText = "Apply global settings to all displays?";
    alert.informativeText = "This will overwrite the settings of 2 displays with the global template.";
    alert.addButton("Update Active Profile", AlertButtonRole::destructive);
    alert.addButton("Update All Profiles", AlertButtonRole::destructive);
    alert.addButton("Apply Without Saving to a Profile");
    alert.addButton("Cancel");
    whenShown([](QWidget& dialog) {
        EXPECT_GE(dialog.width(), 420) << "never narrower than a Mac's alert";
        for (auto* button : dialog.findChildren<QPushButton*>()) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            EXPECT_TRUE(dialog.rect().contains(button->geometry())) << button->text().toStdString();
        }
        dialog.findChild<QPushButton*>("alertButton4")->click();
    });
    EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn + 3);
}

// An alert of no window takes the colours its source gives as it opens, modal or not, as a sheet takes its window's;
// the source is asked again for each alert, so a switch of the appearance between two reaches the second.
TEST(Alert, AnAlertOfNoWindowDrawsInThePaletteItsSourceGivesAsItOpens) {
    test::offscreenApplication();
    QColor window(30, 30, 30);
    Alert::setStandalonePalette([&window] {
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, Qt::white);
        return palette;
    });
    Alert alert;
    alert.messageText = "Allow \"Other\" to control settings?";
    alert.addButton("Allow");
    whenShown([](QWidget& dialog) {
        EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(30, 30, 30));
        EXPECT_EQ(dialog.findChild<QLabel*>("alertMessage")->palette().color(QPalette::WindowText), QColor(Qt::white));
        dialog.findChild<QPushButton*>("alertButton1")->click();
    });
    EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);

    window = QColor(236, 236, 236);
    alert.beginModal([](ModalResponse) {});
    QWidget* shown = QApplication::activeModalWidget();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->palette().color(QPalette::Window), QColor(236, 236, 236));
    shown->findChild<QPushButton*>("alertButton1")->click();
    Alert::setStandalonePalette(nullptr);
}

}  // namespace
}  // namespace vell
