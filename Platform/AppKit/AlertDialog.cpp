#include "Platform/AppKit/AlertDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

QLabel* label(const std::string& text, const char* objectName, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    // What an alert says is shown as written, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

}  // namespace

AlertDialog::AlertDialog(const Alert& alert, QWidget* parent) : QDialog(parent) {
    setObjectName("alert");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label(alert.messageText, "alertMessage", this));
    layout->addWidget(label(alert.informativeText, "alertInformativeText", this));
    if (alert.showsSuppressionButton) {
        suppressionButton_ = new QCheckBox(QString::fromStdString(alert.suppressionButtonTitle), this);
        suppressionButton_->setObjectName("alertSuppressionButton");
        suppressionButton_->setChecked(alert.isSuppressionButtonChecked);
        layout->addWidget(suppressionButton_);
    }
    // The first button stands rightmost, as the default.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto& titles = alert.buttonTitles();
    for (int index = static_cast<int>(titles.size()) - 1; index >= 0; --index) {
        auto* button = new QPushButton(QString::fromStdString(titles[index]), this);
        button->setObjectName(QStringLiteral("alertButton%1").arg(index + 1));
        button->setDefault(index == 0);
        connect(button, &QPushButton::clicked, this, [this, index] { done(kAlertFirstButtonReturn + index); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

bool AlertDialog::isSuppressionButtonChecked() const {
    return suppressionButton_ && suppressionButton_->isChecked();
}

namespace {

ModalResponse responseOf(int result) { return result >= kAlertFirstButtonReturn ? result : kModalResponseStop; }

}  // namespace

ModalResponse Alert::runModal() {
    AlertDialog dialog(*this);
    const int result = dialog.exec();
    if (showsSuppressionButton) isSuppressionButtonChecked = dialog.isSuppressionButtonChecked();
    return responseOf(result);
}

namespace {

// The dialog goes once answered, and the answer reaches `completion`.
AlertDialog* answeringDialog(AlertDialog* dialog, std::function<void(ModalResponse)> completion) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [completion = std::move(completion)](int result) { completion(responseOf(result)); });
    return dialog;
}

}  // namespace

// Qt's open() makes a dialog modal to its parent alone.
void Alert::beginSheetModal(QWidget& window, std::function<void(ModalResponse)> completion) const {
    answeringDialog(new AlertDialog(*this, &window), std::move(completion))->open();
}

// Shown, not opened, so that it stays modal to the whole application.
void Alert::beginModal(std::function<void(ModalResponse)> completion) const {
    AlertDialog* dialog = answeringDialog(new AlertDialog(*this), std::move(completion));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

}  // namespace vell
