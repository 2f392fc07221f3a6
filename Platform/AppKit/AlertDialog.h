#pragma once

#include "Platform/AppKit/Alert.h"

#include <QDialog>

class QCheckBox;

namespace vell {

// The widgets of one Alert, laid out as a Mac's alert (420 points wide): the application's icon ("alertIcon") beside
// the message in bold over the informative text (none when it has none), the suppression check box when the alert
// has one, and a row of buttons. Pressing a button ends the dialog with that button's response.
class AlertDialog : public QDialog {
public:
    explicit AlertDialog(const Alert& alert, QWidget* parent = nullptr);

    bool isSuppressionButtonChecked() const;

private:
    QCheckBox* suppressionButton_ = nullptr;
};

}  // namespace vell
