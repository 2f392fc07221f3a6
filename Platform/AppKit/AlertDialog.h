#pragma once

#include "Platform/AppKit/Alert.h"

#include <QDialog>

class QCheckBox;

namespace vell {

// The widgets of one Alert: the texts, a row of buttons and the suppression check box when the alert has one.
// Pressing a button ends the dialog with that button's response.
class AlertDialog : public QDialog {
public:
    explicit AlertDialog(const Alert& alert, QWidget* parent = nullptr);

    bool isSuppressionButtonChecked() const;

private:
    QCheckBox* suppressionButton_ = nullptr;
};

}  // namespace vell
