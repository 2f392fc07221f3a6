/*
 * Turns an open panel's settings into a Qt file dialog and the dialog's end back into a result.
 * Modal and sheet use share the same two steps, building and reading, and differ only in the
 * parent widget and in how the result is delivered. It also supplies the file access object for a
 * platform where access needs no grant.
 */
#include "Platform/AppKit/OpenPanel.h"

#include "Platform/AppKit/FileContentType.h"
#include "Platform/AppKit/FileDialogSession.h"

#include <QFileDialog>

namespace vell {

namespace {

QFileDialog* makeOpenDialog(const OpenPanel& panel, QWidget* parent) {
    auto* dialog = new QFileDialog(parent, QString::fromStdString(panel.title));
    dialog->setObjectName("openPanel");
    // Set before the other properties, because Qt asks for this option ahead of them.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Keeps the dialog from offering to rename or delete files or create folders.
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // An empty filter is not set, so the dialog goes on listing every file.
    if (const QString filter = fileDialogNameFilter(panel.allowedContentTypes); !filter.isEmpty()) {
        dialog->setNameFilter(filter);
    }
    if (panel.directoryURL) dialog->setDirectory(QString::fromStdString(panel.directoryURL->string()));
    if (!panel.prompt.empty()) dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(panel.prompt));
    return dialog;
}

OpenPanelResult openPanelResultOf(const QFileDialog& dialog, int result) {
    const QStringList files = dialog.selectedFiles();
    // Accepting with no file selected counts as cancelled, so an OK result always carries at least
    // one path.
    if (result != QDialog::Accepted || files.isEmpty()) return {};
    OpenPanelResult chosen{kModalResponseOK, {}};
    for (const QString& file : files) chosen.urls.emplace_back(file.toStdString());
    return chosen;
}

class UnrestrictedResources final : public SecurityScopedResources {
public:
    // Starting acquires nothing, which is why stopping has nothing to release.
    bool startAccessing(const std::filesystem::path&) override { return true; }
    void stopAccessing(const std::filesystem::path&) override {}
};

}  // namespace

OpenPanelResult OpenPanel::runModal() const { return runFileDialog(makeOpenDialog(*this, nullptr), openPanelResultOf); }

void OpenPanel::beginSheetModal(QWidget& window, std::function<void(OpenPanelResult)> completion) const {
    beginFileDialogSheet(makeOpenDialog(*this, &window), openPanelResultOf, std::move(completion));
}

SecurityScopedResources& SecurityScopedResources::system() {
    static UnrestrictedResources resources;
    return resources;
}

}  // namespace vell
