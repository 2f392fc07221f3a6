#pragma once

#include "Vell/UI/Kit/SettingsWarningNotice.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vell {

// A full-width notice among a settings form's rows: the notice's symbol, its title and message, and its remedy
// button (SettingsWarningNotice.h says which show and how) on a rounded glass panel tinted in its colour, with a
// border and a soft shadow of that colour, in its value for the window's appearance (LabelColors.h) at each switch
// of it. Long texts wrap and the pill grows in height, its symbol centred.
// Main thread only.
class SettingsWarningPill : public QWidget {
public:
    explicit SettingsWarningPill(SettingsWarningNotice notice, QWidget* parent = nullptr);

    const SettingsWarningNotice& notice() const { return notice_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    // Null when the notice shows no button.
    QPushButton* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showTint(QLabel& symbol);

    const SettingsWarningNotice notice_;
    // The notice's tint as the window's appearance shows it.
    QColor tint_;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* button_ = nullptr;
};

}  // namespace vell
