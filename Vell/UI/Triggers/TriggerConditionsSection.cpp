/*
 * Builds the condition controls of one trigger row and the notes below them. The constructor reads
 * the given state once to decide which controls exist and connects them to the trigger through
 * bindings, so an edit goes out through trigger_ and leaves the set of controls here as it is.
 * Notes can be replaced later through showNotes, which empties and refills a layout of its own.
 * Controls and notes sit in separate areas, so that refilling the one does not disturb the other.
 */
#include "Vell/UI/Triggers/TriggerConditionsSection.h"

#include "Vell/Foundation/MemberBinding.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsDivider.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/SymbolButton.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Triggers/ConditionEditorView.h"
#include "Vell/UI/Triggers/ConditionValueControls.h"
#include "Vell/UI/Triggers/TriggerConditionList.h"
#include "Vell/UI/Triggers/TriggerConditionNotes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vell {

namespace {

QVBoxLayout* makeStack(QWidget* parent, int spacing) {
    auto* stack = new QVBoxLayout(parent);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    return stack;
}

// The caption is made before the symbol, though it stands after it in the line, because the symbol
// takes its size from the caption's font height. The returned widget has no parent until a layout
// takes it in.
QWidget* makeNote(const TriggerConditionNote& note) {
    auto* line = new QWidget;
    line->setObjectName("triggerConditionNote");
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kRelatedSpacing);
    QLabel* text =
        makeSettingsText(QString::fromStdString(note.text), sharedFonts::caption(), labelColors::secondary);
    auto* symbol = new QLabel;
    showSymbol(*symbol, note.symbol, text->fontMetrics().height(), labelColors::orange);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return line;
}

}  // namespace

TriggerConditionsSection::TriggerConditionsSection(const TriggerRowState& state, ViewBinding<MenuBarItemTrigger> trigger,
                                                   const ConditionEditorSources& sources, QWidget* parent)
    : QWidget(parent), trigger_(std::move(trigger)) {
    setObjectName("triggerConditions");
    QVBoxLayout* outer = makeStack(this, 12);
    auto* area = new QWidget;
    QVBoxLayout* stack = makeStack(area, 10);
    outer->addWidget(area);
    const MenuBarItemTrigger& shown = state.trigger;

    if (showsCombinator(shown, state.compoundEnabled)) {
        combinator_ = ZelPicker::make<TriggerCombinator>(
            localizedText("Match"), memberBinding(trigger_, &MenuBarItemTrigger::combinator), combinatorEntries(shown));
        combinator_->setObjectName("triggerCombinator");
        stack->addWidget(combinator_);
    }
    const ViewBinding<TriggerCondition> condition = memberBinding(trigger_, &MenuBarItemTrigger::condition);
    kindMenu_ = makeConditionKindMenu(condition, sources.options.enabledKinds);
    stack->addWidget(kindMenu_);
    const std::string uuid = shown.id.string();
    // The main condition's script identifier starts with "c0-"; additional conditions pass focus
    // identifiers starting with "c1-", "c2-" and so on, so the prefixes do not collide within a
    // trigger.
    addConditionValueControls(*stack, condition, sources, {.fields = uuid, .script = "c0-" + uuid}, true);

    if (showsAdditionalConditions(shown, state.compoundEnabled)) {
        for (std::size_t position = 0; position < shown.additionalConditions.size(); ++position) {
            stack->addWidget(makeSettingsDivider());
            stack->addWidget(makeAdditionalCondition(position, sources));
        }
    }
    // Conditions already stored can still be edited and removed while this is off; only adding new
    // ones depends on it.
    if (state.compoundEnabled) {
        addCondition_ = makeSymbolButton("plus", localizedText("Add Condition"));
        addCondition_->setObjectName("addCondition");
        addCondition_->setText(localizedText("Add Condition"));
        addCondition_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The handler holds copies of the binding and the kinds, since `sources` is a reference
        // that need not outlive the constructor. With the button as context, the connection ends
        // when the button does.
        connect(addCondition_, &QToolButton::clicked, addCondition_,
                [binding = trigger_, kinds = sources.options.enabledKinds] { appendAdditionalCondition(binding, kinds); });
        stack->addWidget(addCondition_, 0, Qt::AlignLeft);
    }

    notes_ = new QWidget;
    notesLayout_ = makeStack(notes_, 8);
    outer->addWidget(notes_);
    // Must come after notes_ and notesLayout_ are set, as neither has an initial value in the
    // class.
    showNotes(state, sources.options.itemOptions);
}

// Called in order of position, and each call appends one editor and one button, so the same index
// in additionalEditors_ and removeButtons_ belongs to the same condition. The position is fixed
// for the life of the line; after a removal the later lines point one condition further on until
// the row is rebuilt.
QWidget* TriggerConditionsSection::makeAdditionalCondition(std::size_t position, const ConditionEditorSources& sources) {
    auto* line = new QWidget;
    // Told apart by position, so that a control of this condition keeps the keyboard as the row is rebuilt.
    line->setObjectName("additionalCondition-" + QString::number(position + 1));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kControlSpacing);
    // Counted from 1, since 0 stands for the main condition: position 0 gives "c1-" followed by
    // the trigger's UUID.
    const std::string focusID = "c" + std::to_string(position + 1) + "-" + trigger_.get().id.string();
    auto* editor = new ConditionEditorView(additionalConditionBinding(trigger_, position), sources, focusID);
    additionalEditors_.push_back(editor);
    layout->addWidget(editor, 1, Qt::AlignTop);
    QToolButton* remove =
        makeSymbolButton("minus.circle", localizedText("Remove this condition"), labelColors::destructive);
    remove->setObjectName("removeCondition");
    // The conditions after this one move up into the rows above, together with their fields' focus: the field
    // being edited writes its text now, into the condition it was typed for, before the positions shift.
    connect(remove, &QToolButton::clicked, remove,
            [binding = trigger_, position, focus = sources.focus, mainLoop = sources.mainLoop] {
                clearTriggerFieldFocus(*focus, *mainLoop);
                removeAdditionalCondition(binding, position);
            });
    removeButtons_.push_back(remove);
    layout->addWidget(remove, 0, Qt::AlignTop);
    return line;
}

void TriggerConditionsSection::showNotes(const TriggerRowState& state, const std::vector<TriggerItemOption>& itemOptions) {
    // takeAt gives up the layout item but leaves its widget a child of notes_, so both are
    // deleted. Deleting the item alone would leave the old note on screen, and the widget has to
    // go first because it is reached through the item.
    while (QLayoutItem* item = notesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<TriggerConditionNote> notes = triggerConditionNotes(state, itemOptions);
    for (const TriggerConditionNote& note : notes) notesLayout_->addWidget(makeNote(note));
    // A hidden area takes no room in the outer stack, so without notes the gap of 12 above them
    // disappears too.
    notes_->setVisible(!notes.empty());
}

}  // namespace vell
