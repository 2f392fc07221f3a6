#pragma once

#include "tests/Support/OffscreenApplication.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

namespace vell::test {

// Answers the modal alerts the code under test runs, as the person would: each with the next button named
// ("alertButton1" is the first), keeping what each alert said. An alert nobody expected is answered with its
// last button and counted.
class AlertAnswers {
public:
    struct Shown {
        std::string message;
        std::string informativeText;
    };

    // The application comes first: a timer started before it exists never fires.
    AlertAnswers() {
        offscreenApplication();
        QObject::connect(&watch_, &QTimer::timeout, [this] { answer(); });
        watch_.start(1);
    }

    std::deque<std::string> buttons;
    std::vector<Shown> shown;
    int unexpected = 0;

private:
    void answer() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        const auto text = [dialog](const char* name) {
            const auto* label = dialog->findChild<QLabel*>(name);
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
        dialog->findChild<QPushButton*>(QString::fromStdString(button))->click();
    }

    QTimer watch_;
};

}  // namespace vell::test
