/*
 * Builds the triggers pane's fixed widgets once and rebuilds only its rows. The constructor makes
 * the header, the empty state, the list and the add button, subscribes to the manager's and the
 * model's observables, then renders. Clicks go to `model_` and leave the widgets alone; the change
 * they cause comes back through an observer, which requests a rendering that reads the state
 * afresh and matches it against `rows_`. Showing and hiding the pane tell the model when to keep
 * its option lists current. Subscriptions and fields must be gone before `model_` is destroyed.
 */
#include "Vell/UI/Triggers/TriggersSettingsPane.h"

#include "Platform/Concurrency/Executor.h"
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/SymbolButton.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Triggers/TriggerRow.h"


#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

// The layout installs itself on `parent`, which must not have one yet. Each inset counts on both
// of its sides: spacing 6 with insets 8 and 12 leaves 8 left and right, 12 above and below.
QVBoxLayout* makeStack(QWidget* parent, int spacing, int horizontalInset, int verticalInset) {
    auto* stack = new QVBoxLayout(parent);
    stack->setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    stack->setSpacing(spacing);
    return stack;
}

}  // namespace

TriggersSettingsPane::TriggersSettingsPane(TriggersPaneDependencies dependencies, QWidget* parent)
    : QWidget(parent), model_(dependencies) {
    setObjectName("triggersSettingsPane");
    // Has no parent until the layout at the end of the constructor takes it in.
    form_ = new ZelForm;
    form_->addSection(makeHeader());
    form_->addSection(makeEmptyState());
    form_->addSection(makeList());
    addTrigger_ = new QPushButton(localizedText("Add Trigger"));
    addTrigger_->setObjectName("addTriggerButton");
    showButtonSymbol(*addTrigger_, "plus");
    connect(addTrigger_, &QPushButton::clicked, this, [this] { model_.addTrigger(); });
    auto* addLine = new QWidget;
    auto* addLayout = new QHBoxLayout(addLine);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(addTrigger_);
    addLayout->addStretch(1);
    form_->addSection(addLine);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    // Comes after the sections, because `render()` uses `emptyState_`, `list_`, `rowsLayout_` and
    // `modeButtons_`. The direct call fills the pane without waiting for a first change.
    followChanges();
    render();
}

TriggersSettingsPane::~TriggersSettingsPane() {
    // Fields may write to their triggers as they go, so the subscriptions end first and no
    // rendering is requested for a dying pane. The form is deleted here because QWidget's
    // destructor would delete it only after `model_` and the other members are gone.
    changes_.cancelAll();
    delete form_;
}

QWidget* TriggersSettingsPane::makeHeader() {
    auto* section = new ZelSection(true);
    auto* header = new QWidget;
    QVBoxLayout* stack = makeStack(header, 6, 8, 8);
    auto* title = new QLabel(localizedText("Conditional Triggers"));
    title->setFont(sharedFonts::semiboldHeadline());
    stack->addWidget(title);
    stack->addWidget(makeSettingsText(
        localizedText("Automatically reveal a menu bar item while a condition is met, then hide it again when the "
                      "condition no longer applies. Turn on more condition types in Trigger Sources."),
        sharedFonts::callout(), labelColors::secondary));
    section->addRow(header);
    return section;
}

QWidget* TriggersSettingsPane::makeEmptyState() {
    auto* section = new ZelSection(true);
    section->setObjectName("triggersEmptyState");
    auto* empty = new QWidget;
    QVBoxLayout* stack = makeStack(empty, 6, 8, 12);
    auto* symbol = new QLabel;
    symbol->setAlignment(Qt::AlignCenter);
    showSymbol(*symbol, "bolt.badge.automatic", sharedFonts::title().pointSize() * 2);
    stack->addWidget(symbol);
    auto* title = new QLabel(localizedText("No triggers yet"));
    title->setFont(sharedFonts::semiboldHeadline());
    title->setAlignment(Qt::AlignCenter);
    stack->addWidget(title);
    QLabel* text = makeSettingsText(localizedText("Add a trigger to reveal a menu bar item when a condition is met."),
                                    sharedFonts::callout(), labelColors::secondary);
    text->setAlignment(Qt::AlignCenter);
    stack->addWidget(text);
    section->addRow(empty);
    emptyState_ = section;
    return section;
}

QWidget* TriggersSettingsPane::makeList() {
    auto* section = new ZelSection(true);
    section->setObjectName("triggerList");
    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(zelMetrics::kControlSpacing, zelMetrics::kControlSpacing, zelMetrics::kControlSpacing, zelMetrics::kControlSpacing);
    line->setSpacing(zelMetrics::kGroupSpacing);
    auto* heading = new QLabel(localizedText("Trigger list"));
    heading->setFont(sharedFonts::semiboldHeadline());
    line->addWidget(heading);
    line->addStretch(1);
    auto* modes = new QWidget;
    modes->setObjectName("triggerListDisplayMode");
    modes->setAccessibleName(localizedText("Trigger list view"));
    auto* segments = new QHBoxLayout(modes);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(modes);
    for (const TriggerListDisplayMode mode : kAllTriggerListDisplayModes) {
        const std::string_view text = title(mode);
        // `text` is a view and need not end in a null character, so its length is passed along.
        auto* segment = new QPushButton(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        segment->setCheckable(true);
        group->addButton(segment);
        // `setChecked()` does not emit `clicked`, so the checks that `render()` sets never come
        // back as mode changes.
        connect(segment, &QPushButton::clicked, this, [this, mode] { model_.setDisplayMode(mode); });
        segments->addWidget(segment);
        modeButtons_.emplace(mode, segment);
    }
    line->addWidget(modes);
    section->addRow(header);
    auto* rows = new QWidget;
    rowsLayout_ = makeStack(rows, 8, 0, 0);
    section->addRow(rows);
    // Holds the mode switch as well as the rows, so both disappear while there are no triggers.
    list_ = section;
    return section;
}

// Throws `std::out_of_range` for a mode that is not in `kAllTriggerListDisplayModes`.
QPushButton* TriggersSettingsPane::displayModeButton(TriggerListDisplayMode mode) const { return modeButtons_.at(mode); }

std::vector<TriggerRow*> TriggersSettingsPane::rows() const {
    std::vector<TriggerRow*> ordered;
    // The order comes from the layout, where `render()` puts each row at its index; `rows_` is
    // sorted by UUID and knows nothing of priority.
    for (int index = 0; index < rowsLayout_->count(); ++index) {
        if (auto* row = dynamic_cast<TriggerRow*>(rowsLayout_->itemAt(index)->widget())) ordered.push_back(row);
    }
    return ordered;
}

void TriggersSettingsPane::followChanges() {
    MenuBarItemTriggersManager& manager = model_.manager();
    // Generic because the sources report different types. The reported value is ignored, since
    // `render()` reads the current ones itself.
    const auto render = [this](const auto&) { rendering_.request(); };
    changes_.add(manager.triggers().observe(render));
    changes_.add(manager.runtimeStatuses().observe(render));
    changes_.add(manager.featureFlags().enabledRawValuesChanges().sink(render));
    changes_.add(model_.itemOptions().observe(render));
    changes_.add(model_.appOptions().observe(render));
    changes_.add(model_.bluetoothOptions().observe(render));
    changes_.add(model_.displayMode().observe(render));
    changes_.add(model_.expandedCompactTriggerIDs().observe(render));
    changes_.add(model_.priorityDrag().draggedTriggerID().observe(render));
    changes_.add(model_.priorityDrag().dropIndicator().observe(render));
}

TriggerPriorityDropDelegate TriggersSettingsPane::priorityDropTarget(const UUID& id) {
    // The rows' delegates work on this one drag through its bindings, so what one row sets there
    // the others see.
    TriggerPriorityDrag& drag = model_.priorityDrag();
    return {id, model_.manager(), drag.draggedTriggerIDBinding(), drag.dropIndicatorBinding()};
}

void TriggersSettingsPane::render() {
    const std::vector<TriggerRowState> states = model_.rowStates();
    emptyState_->setVisible(states.empty());
    list_->setVisible(!states.empty());
    // The button group is exclusive, so Qt ignores unchecking its checked button; checking the
    // other one is what switches it off. The order of the loop therefore does not matter.
    for (const auto& [mode, button] : modeButtons_) button->setChecked(mode == model_.displayMode().get());

    std::map<UUID, TriggerRow*> kept;
    const ConditionEditorSources conditionSources = model_.conditionEditorSources();
    for (const TriggerRowState& state : states) {
        const UUID id = state.trigger.id;
        const std::size_t index = state.index;
        // The callbacks hold copies of `id` and `index`, as `state` lasts only for this rendering.
        // The index goes stale once triggers move, which is why every rendering hands each row new
        // actions. Row 1 moves to 0 or 2; for row 0, `index - 1` would wrap to the largest
        // `std::size_t`, so moving up presumes a row above.
        TriggerRowActions actions{
            .trigger = model_.triggerBinding(id),
            .onMoveUp = [this, index] { model_.moveTrigger(index, index - 1); },
            .onMoveDown = [this, index] { model_.moveTrigger(index, index + 1); },
            .onToggleCollapsedExpansion = [this, id] { model_.toggleCompactExpansion(id); },
            .onDelete = [this, id] { model_.deleteTrigger(id); },
            .dragProvider = [this, id] { return model_.priorityDrag().makeDragProvider(id); },
            .dropTarget = priorityDropTarget(id),
        };
        TriggerRow* row = nullptr;
        if (const auto existing = rows_.find(id); existing != rows_.end()) {
            row = existing->second;
            // What remains in `rows_` after the loop are the rows whose triggers are gone.
            rows_.erase(existing);
        } else {
            // Passed without a move, because `update()` below takes `actions` over.
            row = new TriggerRow(id, actions, model_.focus());
        }
        row->update(state, std::move(actions), conditionSources);
        // Inserting a row that the layout already holds moves it. With rows A, B, C and states C,
        // A, the layout becomes C, A, B, and B is left over for removal.
        rowsLayout_->insertWidget(static_cast<int>(index), row);
        kept.emplace(id, row);
    }
    for (const auto& [id, row] : rows_) {
        // Deletion waits for the event loop, so the row is hidden at once.
        row->hide();
        row->deleteLater();
    }
    rows_ = std::move(kept);
    form_->gatherTabStops();
}

void TriggersSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // No rendering is needed here: lists that change reach the observers set up in
    // `followChanges()`.
    model_.appear();
}

void TriggersSettingsPane::hideEvent(QHideEvent* event) {
    model_.disappear();
    QWidget::hideEvent(event);
}

void TriggersSettingsPane::mousePressEvent(QMouseEvent* event) {
    // Qt passes a press up to the pane only when no child accepted it, so clicks on controls that
    // handle them do not end the editing.
    model_.clearFocus();
    QWidget::mousePressEvent(event);
}

}  // namespace vell
