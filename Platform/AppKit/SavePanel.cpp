#include "Platform/AppKit/SavePanel.h"

#include <QFileDialog>

#include <memory>

namespace vell {

namespace {

QFileDialog* makeDialog(const SavePanel& panel, QWidget* parent) {
    auto* dialog = new QFileDialog(parent, QString::fromStdString(panel.title));
    dialog->setObjectName("savePanel");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateDirectories);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (panel.allowsPlainTextOnly) dialog->setNameFilter(QFileDialog::tr("Plain Text (*.txt)"));
    dialog->selectFile(QString::fromStdString(panel.nameFieldStringValue));
    return dialog;
}

SavePanelResult resultOf(const QFileDialog& dialog, int result) {
    const QStringList files = dialog.selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty()) return {};
    return {kModalResponseOK, std::filesystem::path(files.front().toStdString())};
}

}  // namespace

SavePanelResult SavePanel::runModal() const {
    const std::unique_ptr<QFileDialog> dialog(makeDialog(*this, nullptr));
    const int result = dialog->exec();
    return resultOf(*dialog, result);
}

void SavePanel::beginSheetModal(QWidget& window, std::function<void(SavePanelResult)> completion) const {
    QFileDialog* dialog = makeDialog(*this, &window);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        completion(resultOf(*dialog, result));
    });
    dialog->open();
}

}  // namespace vell
