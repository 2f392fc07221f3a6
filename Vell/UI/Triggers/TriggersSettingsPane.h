#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Triggers/TriggerPriorityDropDelegate.h"
#include "Vell/UI/Triggers/TriggersPaneModel.h"

#include <QWidget>

#include <map>
#include <memory>

class QPushButton;
class QVBoxLayout;

namespace vell {

class TriggerRow;
class ZelForm;

// The settings pane of the triggers ("Conditional Triggers"): "No triggers yet" while there are none, else the
// "Trigger list" with its "Expanded"/"Compact" switch and one row per trigger in priority order, and last the
// "Add Trigger" button. Rows are kept by trigger, so a move keeps a row's own state, such as a name being typed.
// Dragging a row onto another moves its trigger there (TriggerPriorityDrag.h).
// The list renders again, on the next turn of the main loop, after any change of the triggers, their live status,
// the trigger features, the option lists or the pane's own state. A click on an empty part of the pane ends the
// editing of the field being typed into, which then writes its text. Main thread only.
class TriggersSettingsPane : public QWidget {
public:
    explicit TriggersSettingsPane(TriggersPaneDependencies dependencies, QWidget* parent = nullptr);
    // Its fields write what they hold while the pane's state they use still lives.
    ~TriggersSettingsPane() override;

    TriggersPaneModel& model() { return model_; }
    QWidget* emptyState() const { return emptyState_; }
    QWidget* triggerList() const { return list_; }
    QPushButton* displayModeButton(TriggerListDisplayMode mode) const;
    QPushButton* addTriggerButton() const { return addTrigger_; }
    // In priority order.
    std::vector<TriggerRow*> rows() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState();
    QWidget* makeList();
    void followChanges();
    // The drop target of the row of trigger `id` for one rendering.
    TriggerPriorityDropDelegate priorityDropTarget(const UUID& id);
    void render();

    TriggersPaneModel model_;
    ZelForm* form_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::map<TriggerListDisplayMode, QPushButton*> modeButtons_;
    QPushButton* addTrigger_ = nullptr;
    std::map<UUID, TriggerRow*> rows_;
    // A row's delete, move or disclosure may be what asks for a rendering.
    ViewUpdateAfterHandling rendering_{*this, [this] { render(); }};
    SubscriptionSet changes_;
};

}  // namespace vell
