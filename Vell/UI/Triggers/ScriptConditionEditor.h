#pragma once

#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Triggers/ScriptFilePanel.h"
#include "Vell/UI/Triggers/TriggerFieldFocus.h"

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace vell {

class CommitTextField;

// What the script editor reads of a script condition and how it writes one: each part on its own, the other kept,
// as given (never trimmed). A condition of another kind reads as empty and every write leaves it as it is.
std::string scriptPath(const TriggerCondition& condition);
std::string scriptExpectedOutput(const TriggerCondition& condition);
TriggerCondition withScriptPath(const TriggerCondition& condition, std::string path);
TriggerCondition withScriptExpectedOutput(const TriggerCondition& condition, std::string expectedOutput);

// The value of a "Script result" condition: the "Script path" field ("scriptpath-" and `focusID` as its focus
// identifier) with "Choose…", which writes the chosen file's path straight into the condition, the "Expected
// output (optional)" field ("scriptexp-" and `focusID`), and how the script decides. The fields write as their
// editing ends (CommitTextField.h). The path is not checked here: the trigger runner checks it when it runs.
// Keeps no state of its own. Main thread only.
class ScriptConditionEditor : public QWidget {
public:
    ScriptConditionEditor(ViewBinding<TriggerCondition> condition, TriggerFieldFocus& focus, std::string focusID,
                          ScriptFileChooser chooseFile = chooseScriptFile, QWidget* parent = nullptr);

    CommitTextField* pathField() const { return path_; }
    QPushButton* chooseButton() const { return choose_; }
    CommitTextField* expectedOutputField() const { return expectedOutput_; }
    QLabel* explanation() const { return explanation_; }
    // The condition may have changed elsewhere: a field not being edited shows it.
    void refresh();

private:
    void chooseScript();

    const ViewBinding<TriggerCondition> condition_;
    const ScriptFileChooser chooseFile_;
    CommitTextField* path_;
    QPushButton* choose_;
    CommitTextField* expectedOutput_;
    QLabel* explanation_;
};

}  // namespace vell
