#pragma once

#include "Vell/UI/Triggers/CommitTextFieldModel.h"

#include <QLineEdit>

#include <optional>
#include <string>

namespace vell {

// The single-line text field of the trigger editors: it edits a draft and writes the value once, as the editing
// ends (CommitTextFieldModel.h), never key by key. `title` is its accessible name, shown as the placeholder when
// there is no prompt. It has the pane's focus while it has the keyboard's, and lets go of the keyboard when the
// pane's focus goes elsewhere. Main thread only.
class CommitTextField : public QLineEdit {
public:
    CommitTextField(const QString& title, std::optional<std::string> prompt, ViewBinding<std::string> value,
                    TriggerFieldFocus& focus, std::string focusID, QWidget* parent = nullptr);
    // Writes the draft: a field that goes away ends its editing.
    ~CommitTextField() override;

    CommitTextFieldModel& model() { return model_; }
    void setPrompt(const std::optional<std::string>& prompt);
    // Shows the value when it changed and this field is not being edited.
    void valueMayHaveChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showDraft();

    const QString title_;
    CommitTextFieldModel model_;
    Subscription followsFocus_;
};

}  // namespace vell
