/*
 * Builds a Qt file dialog from the panel's fields and runs it modally or as a sheet; both ways
 * share the same set-up and the same reading of the outcome.
 */
#include "Platform/AppKit/SavePanel.h"

#include "Platform/AppKit/FileContentType.h"
#include "Platform/AppKit/FileDialogSession.h"

#include <QFileDialog>

namespace vell {

namespace {

QFileDialog* makeDialog(const SavePanel& panel, QWidget* parent) {
    auto* dialog = new QFileDialog(parent, QString::fromStdString(panel.title));
    dialog->setObjectName("savePanel");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Qt's read-only option takes away creating folders, so it is the inverse of the panel's flag.
    dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateDirectories);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Accepts a name that does not exist yet, as saving a new file needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (const QString filter = fileDialogNameFilter(panel.allowedContentTypes); !filter.isEmpty()) {
        dialog->setNameFilter(filter);
    }
    dialog->selectFile(QString::fromStdString(panel.nameFieldStringValue));
    return dialog;
}

SavePanelResult resultOf(const QFileDialog& dialog, int result) {
    const QStringList files = dialog.selectedFiles();
    // The outcome is checked as well as the list, because a cancelled dialog can still report a
    // selection; the default result means cancelled, without a file.
    if (result != QDialog::Accepted || files.isEmpty()) return {};
    return {kModalResponseOK, std::filesystem::path(files.front().toStdString())};
}

}  // namespace

SavePanelResult SavePanel::runModal() const { return runFileDialog(makeDialog(*this, nullptr), resultOf); }

void SavePanel::beginSheetModal(QWidget& window, std::function<void(SavePanelResult)> completion) const {
    beginFileDialogSheet(makeDialog(*this, &window), resultOf, std::move(completion));
}

}  // namespace vell
