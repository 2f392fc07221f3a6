#pragma once

#include <string>
#include <vector>

namespace vell {

// How a modal session ended: 1000 + the index of the button pressed, or `stop` when the dialog was closed
// without a button.
using ModalResponse = int;
inline constexpr ModalResponse kAlertFirstButtonReturn = 1000;
inline constexpr ModalResponse kAlertSecondButtonReturn = 1001;
inline constexpr ModalResponse kModalResponseStop = -1000;

// A modal alert: a message, an informative text, buttons from right to left (the first is the default), and
// optionally a suppression check box ("do not ask again") whose state the caller reads after the alert ends. The
// view model only; runModal shows it as a Qt dialog (AlertDialog) on the main thread. The dialog's widgets carry
// object names, so that tests answer it: "alertMessage", "alertInformativeText", "alertButton1", "alertButton2",
// …, "alertSuppressionButton".
class Alert {
public:
    std::string messageText;
    std::string informativeText;
    bool showsSuppressionButton = false;
    std::string suppressionButtonTitle;
    // Set by the person while the alert is shown.
    bool isSuppressionButtonChecked = false;

    void addButton(std::string title) { buttonTitles_.push_back(std::move(title)); }
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }

    // Shows the alert and waits until it is answered. Needs the process's QApplication.
    ModalResponse runModal();

private:
    std::vector<std::string> buttonTitles_;
};

}  // namespace vell
