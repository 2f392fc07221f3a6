#pragma once

#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Triggers/ConditionEditorSources.h"

#include <QWidget>

#include <string>

namespace vell {

class ZelPicker;

// Makes the "Condition" kind menu over a condition: the offered kinds, its own kind last when no longer offered;
// a choice writes the condition changed to that kind, keeping what fits, once.
ZelPicker* makeConditionKindMenu(const ViewBinding<TriggerCondition>& condition,
                                 const std::vector<TriggerConditionKind>& kinds);

// One condition edited in place: the kind menu, then the controls of its kind's value (ConditionValueControls.h),
// whose fields put their prefixes before `focusID`, as does the script editor. It keeps nothing: it shows the
// condition as it was when built, and its host builds it anew when the condition changes. Main thread only.
class ConditionEditorView : public QWidget {
public:
    ConditionEditorView(const ViewBinding<TriggerCondition>& condition, const ConditionEditorSources& sources,
                        const std::string& focusID, QWidget* parent = nullptr);

    ZelPicker* kindMenu() const { return kindMenu_; }

private:
    ZelPicker* kindMenu_;
};

}  // namespace vell
