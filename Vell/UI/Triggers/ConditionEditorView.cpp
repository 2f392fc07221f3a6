/*
 * Stacks a condition's kind menu above the controls for its value, both working through the same
 * binding. A chosen kind is written to the binding and nothing here redraws, so the host has to
 * build a new view for the new kind.
 */
#include "Vell/UI/Triggers/ConditionEditorView.h"

#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Triggers/ConditionMenus.h"
#include "Vell/UI/Triggers/ConditionValueControls.h"

#include <QVBoxLayout>

namespace vell {

ZelPicker* makeConditionKindMenu(const ViewBinding<TriggerCondition>& condition,
                                 const std::vector<TriggerConditionKind>& kinds) {
    auto* menu = ZelPicker::make<TriggerConditionKind>(
        localizedText("Condition"),
        {[get = condition.get] { return get().kind(); },
         [condition](TriggerConditionKind kind) {
             // Read at the time of the choice, so changes made since the menu was built are
             // carried over.
             const TriggerCondition current = condition.get();
             // Choosing the kind it already has writes nothing, which leaves the payload
             // untouched.
             if (kind != current.kind()) condition.set(current.changingKind(kind));
         }},
        conditionKindEntries(condition.get().kind(), kinds));
    menu->setObjectName("conditionKind");
    return menu;
}

ConditionEditorView::ConditionEditorView(const ViewBinding<TriggerCondition>& condition,
                                         const ConditionEditorSources& sources, const std::string& focusID,
                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName("conditionEditor");
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(zelMetrics::kControlSpacing);
    kindMenu_ = makeConditionKindMenu(condition, sources.options.enabledKinds);
    stack->addWidget(kindMenu_);
    addConditionValueControls(*stack, condition, sources, {.fields = focusID, .script = focusID}, false);
}

}  // namespace vell
