#pragma once

#include "Vell/UI/Triggers/ConditionEditorSources.h"
#include "Vell/UI/Triggers/TriggerFieldFocus.h"
#include "Vell/UI/Triggers/TriggerPriorityDropDelegate.h"
#include "Vell/UI/Triggers/TriggersPaneModel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vell {

class CommitTextField;
class TriggerRowDragging;
class TriggerConditionsSection;

// What a row's controls do, given anew with each rendering.
struct TriggerRowActions {
    // Every write hands the whole trigger to the triggers manager.
    ViewBinding<MenuBarItemTrigger> trigger;
    std::function<void()> onMoveUp;
    std::function<void()> onMoveDown;
    std::function<void()> onToggleCollapsedExpansion;
    std::function<void()> onDelete;
    // Begins the pane's drag of this row and answers what the drag carries.
    std::function<DraggingItem()> dragProvider;
    std::optional<TriggerPriorityDropDelegate> dropTarget;
};

// One trigger edited in place, in a bordered card: the header line (drag handle "Drag to change trigger
// priority", priority number, "Move trigger up" and "Move trigger down", the collapse button in the compact list,
// the "Trigger name" field, the live status with its explanation as help, the "Enabled" switch and "Delete this
// trigger") and, unless collapsed, the body: "Menu bar item", the conditions and their notes
// (TriggerConditionsSection.h), "Show in", "Otherwise hide in", the invert switch and the options block
// (TriggerTargetChoices.h). Dragging it onto another row changes the priorities (TriggerRowDragging.h). It keeps
// no state of its own: `update` shows what the pane
// worked out, and the body is rebuilt only when what it shows changed, its focused control's twin taking the
// keyboard focus over. Main thread only.
class TriggerRow : public QWidget {
public:
    // `actions.trigger` must read and write the trigger with `id` for as long as the row lives.
    TriggerRow(const UUID& id, TriggerRowActions actions, TriggerFieldFocus& focus, QWidget* parent = nullptr);
    ~TriggerRow() override;

    void update(const TriggerRowState& state, TriggerRowActions actions, const ConditionEditorSources& conditionSources);

    CommitTextField* nameField() const { return nameField_; }
    QLabel* priorityLabel() const { return priority_; }
    QToolButton* moveUpButton() const { return moveUp_; }
    QToolButton* moveDownButton() const { return moveDown_; }
    // Shown only in the compact list.
    QToolButton* collapseButton() const { return collapse_; }
    QWidget* status() const { return status_; }
    QLabel* statusText() const { return statusText_; }
    QCheckBox* enabledSwitch() const { return enabled_; }
    QToolButton* deleteButton() const { return delete_; }
    // None while collapsed.
    QWidget* body() const { return body_; }
    // The drag source, the drop lines and the outline of a dragged row.
    TriggerRowDragging& dragging() const { return *dragging_; }
    TriggerConditionsSection* conditions() const { return conditions_; }

private:
    struct BodyKey {
        MenuBarItemTrigger trigger;
        ConditionEditorOptions conditionOptions;
        bool compoundEnabled = false;
        bool invertEnabled = false;
        bool advancedEnabled = false;
        bool operator==(const BodyKey&) const = default;
    };

    QWidget* makeHeader(const UUID& id, TriggerFieldFocus& focus, QWidget*& leadingBlock);
    void showHeader(const TriggerRowState& state);
    void showBody(const TriggerRowState& state, const std::vector<TriggerItemOption>& itemOptions);
    QWidget* makeBody(const TriggerRowState& state, const std::vector<TriggerItemOption>& itemOptions);
    QWidget* makeOptionsBlock(const MenuBarItemTrigger& trigger, bool advancedEnabled,
                              const std::vector<TriggerItemOption>& itemOptions);
    QWidget* makeAdditionalItemLine(const MenuBarItemTrigger& trigger, std::size_t position,
                                    const std::vector<TriggerItemOption>& itemOptions);
    QWidget* makeCustomDelay(const MenuBarItemTrigger& trigger);

    TriggerRowActions actions_;
    ConditionEditorSources conditionSources_;
    QVBoxLayout* content_;
    QLabel* priority_ = nullptr;
    QToolButton* moveUp_ = nullptr;
    QToolButton* moveDown_ = nullptr;
    QToolButton* collapse_ = nullptr;
    CommitTextField* nameField_ = nullptr;
    QWidget* status_ = nullptr;
    QLabel* statusDot_ = nullptr;
    QLabel* statusText_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    QToolButton* delete_ = nullptr;
    QWidget* body_ = nullptr;
    TriggerConditionsSection* conditions_ = nullptr;
    std::optional<BodyKey> bodyKey_;
    std::unique_ptr<TriggerRowDragging> dragging_;
};

}  // namespace vell
