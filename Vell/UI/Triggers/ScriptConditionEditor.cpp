/*
 * Edits the path and expected output of a script condition through two text fields and a file
 * chooser. The fields and the chooser share one binding, and a write starts from the condition as
 * it stands at that moment, so changing one part keeps the other. Text typed into a field reaches
 * the condition through the field's own setter, while a chosen file is written directly and the
 * path field is then told to look again.
 */
#include "Vell/UI/Triggers/ScriptConditionEditor.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsGlassButtonStyle.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Triggers/CommitTextField.h"
#include "Vell/UI/Triggers/ConditionPayloadAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

using conditions::ScriptResult;

std::string scriptPath(const TriggerCondition& condition) { return payloadField(condition, &ScriptResult::path); }

std::string scriptExpectedOutput(const TriggerCondition& condition) {
    return payloadField(condition, &ScriptResult::expectedOutput);
}

TriggerCondition withScriptPath(const TriggerCondition& condition, std::string path) {
    // The lambda takes `path` by reference and moves it into the payload; for a condition of
    // another kind there is no such payload to change.
    return changingPayload<ScriptResult>(condition, [&path](ScriptResult& changed) { changed.path = std::move(path); });
}

TriggerCondition withScriptExpectedOutput(const TriggerCondition& condition, std::string expectedOutput) {
    return changingPayload<ScriptResult>(condition,
                          [&expectedOutput](ScriptResult& changed) { changed.expectedOutput = std::move(expectedOutput); });
}

// Builds the rows from top to bottom: path with button, expected output, explanation. `focus` is
// handed to both fields by reference, and `focusID` gets a different prefix for each, so the two
// fields of one condition stay distinct: "7" gives "scriptpath-7" and "scriptexp-7".
ScriptConditionEditor::ScriptConditionEditor(ViewBinding<TriggerCondition> condition, TriggerFieldFocus& focus,
                                             std::string focusID, ScriptFileChooser chooseFile, QWidget* parent)
    : QWidget(parent), condition_(std::move(condition)), chooseFile_(std::move(chooseFile)) {
    setObjectName("scriptConditionEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kControlSpacing);

    auto* pathLine = new QWidget;
    auto* pathRow = new QHBoxLayout(pathLine);
    pathRow->setContentsMargins(0, 0, 0, 0);
    pathRow->setSpacing(zelMetrics::kControlSpacing);
    // The getter and setter hold their own copy of the binding and do not refer to the editor.
    path_ = new CommitTextField(localizedText("Script path"), localized("/path/to/script"),
                                {[condition = condition_] { return scriptPath(condition.get()); },
                                 [condition = condition_](std::string path) {
                                     condition.set(withScriptPath(condition.get(), std::move(path)));
                                 }},
                                focus, "scriptpath-" + focusID);
    path_->setObjectName("scriptPathField");
    // The stretch of 1 gives the field the spare width; the button keeps its own.
    pathRow->addWidget(path_, 1);
    choose_ = new QPushButton(localizedText("Choose\u2026"));
    choose_->setObjectName("chooseScriptButton");
    SettingsGlassButtonStyle::apply(*choose_);
    // With `this` as context the connection ends with the editor.
    connect(choose_, &QPushButton::clicked, this, [this] { chooseScript(); });
    pathRow->addWidget(choose_);
    layout->addWidget(pathLine);

    expectedOutput_ = new CommitTextField(
        localizedText("Expected output (optional)"), localized("Leave empty to use exit code 0"),
        {[condition = condition_] { return scriptExpectedOutput(condition.get()); },
         [condition = condition_](std::string expected) {
             condition.set(withScriptExpectedOutput(condition.get(), std::move(expected)));
         }},
        focus, "scriptexp-" + focusID);
    expectedOutput_->setObjectName("scriptExpectedOutputField");
    layout->addWidget(expectedOutput_);

    explanation_ = makeSettingsText(
        localizedText("Runs your script about every 30 seconds. Reveals when it exits 0, or \u2014 if an expected "
                      "output is set \u2014 when its output contains that text."),
        sharedFonts::caption(), labelColors::secondary);
    explanation_->setObjectName("scriptExplanation");
    layout->addWidget(explanation_);
}

// Only notifies the fields, which read the condition through their own getters; nothing is
// written.
void ScriptConditionEditor::refresh() {
    path_->valueMayHaveChanged();
    expectedOutput_->valueMayHaveChanged();
}

void ScriptConditionEditor::chooseScript() {
    const std::optional<std::filesystem::path> chosen = chooseFile_();
    // A cancelled choice leaves the condition and the field untouched.
    if (!chosen) return;
    // The condition is read after the chooser returns, so a change made while it was open is kept.
    condition_.set(withScriptPath(condition_.get(), chosen->string()));
    // The direct write bypasses the field, so it has to be told. The expected output was kept and
    // needs no notice.
    path_->valueMayHaveChanged();
}

}  // namespace vell
