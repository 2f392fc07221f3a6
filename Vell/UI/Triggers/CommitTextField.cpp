#include "Vell/UI/Triggers/CommitTextField.h"

#include <QApplication>
#include <QFocusEvent>

namespace vell {

CommitTextField::CommitTextField(const QString& title, std::optional<std::string> prompt,
                                 ViewBinding<std::string> value, TriggerFieldFocus& focus, std::string focusID,
                                 QWidget* parent)
    : QLineEdit(parent), title_(title), model_(std::move(value), focus, std::move(focusID)) {
    setAccessibleName(title_);
    setPrompt(prompt);
    model_.appear();
    showDraft();
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { model_.edit(text.toStdString()); });
    connect(this, &QLineEdit::returnPressed, this, [this] { model_.submit(); });
    followsFocus_ = focus.observe([this](const std::optional<std::string>& focused) {
        if (focused != model_.focusID() && hasFocus()) clearFocus();
    });
}

CommitTextField::~CommitTextField() { model_.commit(); }

void CommitTextField::setPrompt(const std::optional<std::string>& prompt) {
    setPlaceholderText(prompt ? QString::fromStdString(*prompt) : title_);
}

void CommitTextField::valueMayHaveChanged() {
    model_.valueMayHaveChanged();
    showDraft();
}

void CommitTextField::showDraft() {
    const QString draft = QString::fromStdString(model_.draft());
    if (draft != text()) setText(draft);
}

void CommitTextField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    if (!model_.isFocused()) {
        model_.appear();
        showDraft();
    }
}

void CommitTextField::hideEvent(QHideEvent* event) {
    model_.commit();
    QLineEdit::hideEvent(event);
}

void CommitTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    model_.focusIn();
}

void CommitTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A menu or another window taking the keys leaves the field being edited.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    // Another field taking the keys names itself the pane's focus next; no focus in between, which would have
    // every field let go of the keyboard, the new one included.
    if (dynamic_cast<CommitTextField*>(QApplication::focusWidget())) return;
    model_.focusOut();
}

}  // namespace vell
