#pragma once

#include "Vell/UI/Triggers/ConditionEditorSources.h"
#include "Vell/UI/Triggers/TriggersPaneModel.h"

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace vell {

class ConditionEditorView;
class ZelPicker;

// A trigger row's conditions, shown under its item picker: "Match" while the compound conditions are on or the
// combinator is not "all", the main condition's "Condition" menu and value controls, the additional conditions
// by position, each with "Remove this condition", and "Add Condition" while the compound conditions are on; then
// the notes (TriggerConditionNotes.h). The controls show the trigger as it was when built, and the row builds
// them anew when it changes; the notes follow the live status in place. Main thread only.
class TriggerConditionsSection : public QWidget {
public:
    // `trigger` must read and write the trigger shown for as long as the section lives.
    TriggerConditionsSection(const TriggerRowState& state, ViewBinding<MenuBarItemTrigger> trigger,
                             const ConditionEditorSources& sources, QWidget* parent = nullptr);

    // None while hidden.
    ZelPicker* combinatorMenu() const { return combinator_; }
    ZelPicker* kindMenu() const { return kindMenu_; }
    const std::vector<ConditionEditorView*>& additionalEditors() const { return additionalEditors_; }
    const std::vector<QToolButton*>& removeButtons() const { return removeButtons_; }
    // None while the compound conditions are off.
    QToolButton* addConditionButton() const { return addCondition_; }
    QWidget* notes() const { return notes_; }

    void showNotes(const TriggerRowState& state, const std::vector<TriggerItemOption>& itemOptions);

private:
    QWidget* makeAdditionalCondition(std::size_t position, const ConditionEditorSources& sources);

    const ViewBinding<MenuBarItemTrigger> trigger_;
    ZelPicker* combinator_ = nullptr;
    ZelPicker* kindMenu_ = nullptr;
    std::vector<ConditionEditorView*> additionalEditors_;
    std::vector<QToolButton*> removeButtons_;
    QToolButton* addCondition_ = nullptr;
    QWidget* notes_;
    QVBoxLayout* notesLayout_;
};

}  // namespace vell
