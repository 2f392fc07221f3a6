#include "Platform/AppKit/Alert.h"
#include "tests/Support/OffscreenApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vell
