#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Triggers/TriggerFieldFocus.h"

#include <string>

namespace vell {

// The rules of a text field that writes its value once, when the editing ends. It edits a draft of its own,
// taken from the value when the field shows; a later change of the value replaces the draft unless this field
// has the focus. The draft is written, when it differs from the value, as the focus goes elsewhere or to none,
// on Return (which also leaves the pane without a focused field) and when the field goes away. Nothing is trimmed.
// The value and the focus must outlive the model. Main thread only.
class CommitTextFieldModel {
public:
    CommitTextFieldModel(ViewBinding<std::string> value, TriggerFieldFocus& focus, std::string focusID);
    CommitTextFieldModel(const CommitTextFieldModel&) = delete;
    CommitTextFieldModel& operator=(const CommitTextFieldModel&) = delete;

    const std::string& draft() const { return draft_; }
    const std::string& focusID() const { return focusID_; }
    bool isFocused() const { return focus_.get() == focusID_; }

    // The field came on screen: the draft is the value.
    void appear();
    // The value may have changed: read it again.
    void valueMayHaveChanged();
    // The person typed: only the draft changes.
    void edit(std::string text);
    // The field took or lost the keyboard focus.
    void focusIn();
    void focusOut();
    void submit();
    void commit();

private:
    void focusChanged(const std::optional<std::string>& focused);

    ViewBinding<std::string> value_;
    TriggerFieldFocus& focus_;
    const std::string focusID_;
    std::string draft_;
    std::string lastValue_;
    Subscription followsFocus_;
};

}  // namespace vell
