/*
 * Holds a draft apart from the bound value and lets the shared focus decide when it is written: a
 * change of focus reaches focusChanged, which commits unless this field is the one named.
 */
#include "Vell/UI/Triggers/CommitTextFieldModel.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

CommitTextFieldModel::CommitTextFieldModel(ViewBinding<std::string> value, TriggerFieldFocus& focus,
                                           std::string focusID)
    : value_(std::move(value)),
      focus_(focus),
      focusID_(std::move(focusID)),
      followsFocus_(focus_.observe([this](const std::optional<std::string>& focused) { focusChanged(focused); })) {}

void CommitTextFieldModel::appear() {
    requireMainActor();
    lastValue_ = value_.get();
    draft_ = lastValue_;
}

void CommitTextFieldModel::valueMayHaveChanged() {
    requireMainActor();
    std::string current = value_.get();
    if (current == lastValue_) return;
    lastValue_ = std::move(current);
    if (!isFocused()) draft_ = lastValue_;
}

void CommitTextFieldModel::edit(std::string text) {
    requireMainActor();
    draft_ = std::move(text);
}

void CommitTextFieldModel::focusIn() {
    requireMainActor();
    focus_.set(focusID_);
}

void CommitTextFieldModel::focusOut() {
    requireMainActor();
    // Another field may already have taken the focus, and clearing it then would take it from that
    // field.
    if (isFocused()) focus_.set(std::nullopt);
}

void CommitTextFieldModel::submit() {
    requireMainActor();
    commit();
    focus_.set(std::nullopt);
}

void CommitTextFieldModel::commit() {
    requireMainActor();
    // Compares with the value as it is now, not lastValue_, so committing a draft that is already
    // stored writes nothing.
    if (draft_ == value_.get()) return;
    // Set before the write, so that a valueMayHaveChanged it sets off finds nothing new.
    lastValue_ = draft_;
    value_.set(draft_);
}

void CommitTextFieldModel::focusChanged(const std::optional<std::string>& focused) {
    if (focused != focusID_) commit();
}

}  // namespace vell
