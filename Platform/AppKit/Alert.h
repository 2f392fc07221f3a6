#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QPalette;
class QWidget;

namespace vell {

// How a modal session ended: 1000 + the index of the button pressed, or `stop` when the dialog was closed
// without a button.
using ModalResponse = int;
inline constexpr ModalResponse kAlertFirstButtonReturn = 1000;
inline constexpr ModalResponse kAlertSecondButtonReturn = 1001;
inline constexpr ModalResponse kModalResponseStop = -1000;

// How serious an alert is.
enum class AlertStyle { warning, informational, critical };

// What a button of an alert does, as the alert draws it: a destructive action's in red.
enum class AlertButtonRole { normal, destructive };

// A modal alert: a message, an informative text, buttons from right to left (the first is the default), and
// optionally a suppression check box ("do not ask again") whose state the caller reads after the alert ends. The
// view model only; runModal shows it as a Qt dialog (AlertDialog) on the main thread, beginSheetModal as one
// modal to a window alone, beginModal as one modal to the application that does not wait. The dialog is named "alert" and its widgets carry object names, so that tests answer
// it: "alertMessage", "alertInformativeText", "alertButton1", "alertButton2", …, "alertSuppressionButton".
class Alert {
public:
    AlertStyle alertStyle = AlertStyle::warning;
    std::string messageText;
    std::string informativeText;
    bool showsSuppressionButton = false;
    std::string suppressionButtonTitle;
    // Set by the person while the alert is shown.
    bool isSuppressionButtonChecked = false;

    void addButton(std::string title, AlertButtonRole role = AlertButtonRole::normal) {
        buttonTitles_.push_back(std::move(title));
        buttonRoles_.push_back(role);
    }
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    AlertButtonRole buttonRole(std::size_t index) const { return buttonRoles_.at(index); }
    // Renames the button at `index`, which must exist.
    void setButtonTitle(std::size_t index, std::string title) { buttonTitles_.at(index) = std::move(title); }

    // Shows the alert and waits until it is answered. Needs the process's QApplication.
    ModalResponse runModal();
    // Shows the alert on `window`, blocking that window alone, and returns at once; `completion` gets the answer
    // on the main thread. The suppression box's state is not read back.
    void beginSheetModal(QWidget& window, std::function<void(ModalResponse)> completion) const;
    // Shows the alert modal to the whole application, as runModal does, but returns at once instead of waiting
    // in a loop of its own, so that the main loop's work goes on meanwhile; `completion` gets the answer on the
    // main thread. The suppression box's state is not read back.
    void beginModal(std::function<void(ModalResponse)> completion) const;

    // Where an alert that stands alone (runModal, beginModal) takes its colours as it opens, the system's appearance
    // then, as a sheet takes its window's; without a source, the application's palette. Main thread only.
    static void setStandalonePalette(std::function<QPalette()> palette);

private:
    std::vector<std::string> buttonTitles_;
    std::vector<AlertButtonRole> buttonRoles_;
};

}  // namespace vell
