/*
 * Lets the user save a failure report from the alert that announces it. presentSaveAlert adds the
 * privacy note and a save button, saveWithPanel asks for a place, and write stores the text and
 * reveals the file, or shows why it could not. With a window each step is a sheet that answers
 * through a callback; without one it runs modally.
 */
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"

#include "Platform/AppKit/SavePanel.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Workspace/Workspace.h"

#include <algorithm>
#include <exception>

namespace vell {

namespace {

std::string privacyNote() {
    return localized(
        "The report retains installed-app identities, menu-item titles and status text, and display/menu-bar "
        "geometry for debugging. It attempts to redact other potentially sensitive information, but redaction "
        "cannot be guaranteed. Review the report before sharing it.");
}

std::string saveButtonTitle() { return localized("Save Diagnostic Report\u2026"); }

// The system's alert for an error: its text, and one button.
Alert errorAlert(const std::exception& error) {
    Alert alert;
    alert.messageText = error.what();
    alert.addButton(localized("OK"));
    return alert;
}

// A failed write ends in the error alert and returns, so the file viewer opens only for a file
// that was written.
void write(QWidget* window, const MoveFailureDiagnosticReport& report, const std::filesystem::path& url,
           Workspace& workspace) {
    try {
        replaceFileAtomically(url, report.text);
    } catch (const std::exception& error) {
        Alert alert = errorAlert(error);
        if (window) {
            alert.beginSheetModal(*window, [](ModalResponse) {});
        } else {
            alert.runModal();
        }
        return;
    }
    workspace.activateFileViewerSelecting({url.string()});
}

}  // namespace

void MoveFailureDiagnosticReport::presentSaveAlert(Alert alert, QWidget* window, MoveFailureDiagnosticReport report,
                                                   Workspace& workspace) {
    alert.informativeText =
        alert.informativeText.empty() ? privacyNote() : alert.informativeText + "\n\n" + privacyNote();
    // The response is worked out before the alert is shown, because it depends on how many buttons
    // the caller had already added.
    const ModalResponse saveResponse = addSaveButton(alert);
    if (!window) {
        if (alert.runModal() == saveResponse) saveWithPanel(nullptr, std::move(report), workspace);
        return;
    }
    alert.beginSheetModal(*window, [window, saveResponse, report = std::move(report),
                                    &workspace](ModalResponse response) {
        if (response == saveResponse) saveWithPanel(window, report, workspace);
    });
}

// The first button becomes the plain OK, whatever title it had; other buttons stay. Returns the
// response that stands for the save button.
ModalResponse MoveFailureDiagnosticReport::addSaveButton(Alert& alert) {
    if (alert.buttonTitles().empty()) {
        alert.addButton(localized("OK"));
    } else {
        alert.setButtonTitle(0, localized("OK"));
    }
    const std::string saveTitle = saveButtonTitle();
    alert.addButton(saveTitle);
    const auto& titles = alert.buttonTitles();
    // Searches from the end, so the button just added is found even if an earlier one has the same
    // title. With the titles OK and save, rend minus found is 2, which gives index 1 and the
    // response after the first button's.
    const auto found = std::find(titles.rbegin(), titles.rend(), saveTitle);
    return kAlertFirstButtonReturn + static_cast<ModalResponse>(titles.rend() - found - 1);
}

void MoveFailureDiagnosticReport::saveWithPanel(QWidget* window, MoveFailureDiagnosticReport report,
                                                Workspace& workspace) {
    SavePanel panel;
    panel.allowedContentTypes = {kPlainTextContentType};
    panel.nameFieldStringValue = report.suggestedFileName;
    panel.canCreateDirectories = true;
    panel.title = localized("Save Diagnostic Report");
    // Shared by the sheet and the modal path. It owns the report, since a sheet may answer after
    // this function has returned; a cancelled panel writes nothing.
    const auto finish = [window, report = std::move(report), &workspace](const SavePanelResult& result) {
        if (result.response == kModalResponseOK && result.url) write(window, report, *result.url, workspace);
    };
    if (window) {
        panel.beginSheetModal(*window, finish);
    } else {
        finish(panel.runModal());
    }
}

}  // namespace vell
