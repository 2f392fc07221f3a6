#pragma once

#include <QFileDialog>

#include <functional>
#include <memory>

namespace vell {

// How the file panels run their Qt dialog: each makes the dialog and reads its end as its own result.

// Shows `dialog` and waits for the person; answers `resultOf` its end. The dialog goes with the call.
template <class Result>
Result runFileDialog(QFileDialog* dialog, Result (*resultOf)(const QFileDialog&, int)) {
    const std::unique_ptr<QFileDialog> owned(dialog);
    const int result = owned->exec();
    return resultOf(*owned, result);
}

// Shows `dialog`, whose parent is a window, blocking that window alone, and returns at once; `completion` gets
// `resultOf` its end on the main thread, and the dialog then goes.
template <class Result>
void beginFileDialogSheet(QFileDialog* dialog, Result (*resultOf)(const QFileDialog&, int),
                          std::function<void(Result)> completion) {
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, resultOf, completion = std::move(completion)](int result) {
                         completion(resultOf(*dialog, result));
                     });
    dialog->open();
}

}  // namespace vell
