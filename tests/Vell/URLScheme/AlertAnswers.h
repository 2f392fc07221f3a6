#pragma once

#include "tests/Support/OffscreenApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <deque>
#include <string>
#include <vector>

namespace vell::test {

// Answers the alerts the code under test shows modal to the application without waiting, as the person would:
// each with the next button named ("alertButton1" is the first), keeping what each alert said. An alert nobody
// expected is answered with its last button and counted.
class AlertAnswers {
public:
    struct Shown {
        std::string message;
        std::string informativeText;
    };

    AlertAnswers() { offscreenApplication(); }

    // Answers the alert shown now, and the one its answer brings up, until none is shown; how many were answered.
    int answerAll() {
        int answered = 0;
        while (QWidget* dialog = QApplication::activeModalWidget()) {
            answer(*dialog);
            ++answered;
            // An answered dialog goes on the next turn of Qt's loop; until then it may still count as shown.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return answered;
    }
    // Whether an alert is shown now.
    static bool isShowing() { return QApplication::activeModalWidget() != nullptr; }

    std::deque<std::string> buttons;
    std::vector<Shown> shown;
    int unexpected = 0;

private:
    void answer(QWidget& dialog) {
        const auto text = [&dialog](const char* name) {
            const auto* label = dialog.findChild<QLabel*>(name);
            return label ? label->text().toStdString() : std::string();
        };
        shown.push_back({text("alertMessage"), text("alertInformativeText")});
        std::string button = "alertButton2";
        if (buttons.empty()) {
            ++unexpected;
        } else {
            button = buttons.front();
            buttons.pop_front();
        }
        dialog.findChild<QPushButton*>(QString::fromStdString(button))->click();
    }
};

}  // namespace vell::test
