/*
 * Shows a picker for the item an attention condition watches, above a fixed explanation. The
 * picker reads the condition through its binding and a choice is written back through it, after
 * which the editor refreshes itself. A refresh compares the options and the identifier last built
 * for with the current ones, and replaces the picker only when either differs.
 */
#include "Vell/UI/Triggers/AttentionConditionEditor.h"

#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Triggers/ConditionPayloadAccess.h"
#include "Vell/UI/Triggers/WatchedItemPicker.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vell {

std::string attentionWatchedIdentifier(const TriggerCondition& condition) {
    // Reading accepts this second kind, while withAttentionItem changes only an
    // ItemSeekingAttention payload.
    if (std::holds_alternative<conditions::ImageChanged>(condition.payload)) {
        return payloadField(condition, &conditions::ImageChanged::itemIdentifier);
    }
    return payloadField(condition, &conditions::ItemSeekingAttention::itemIdentifier);
}

TriggerCondition withAttentionItem(const TriggerCondition& condition, std::string identifier) {
    return changingPayload<conditions::ItemSeekingAttention>(
        condition, [&identifier](conditions::ItemSeekingAttention& changed) { changed.itemIdentifier = std::move(identifier); });
}

AttentionConditionEditor::AttentionConditionEditor(ViewBinding<TriggerCondition> condition,
                                                   std::vector<TriggerItemOption> itemOptions, QWidget* parent)
    : QWidget(parent), condition_(std::move(condition)), itemOptions_(std::move(itemOptions)),
      layout_(new QVBoxLayout(this)) {
    setObjectName("attentionConditionEditor");
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(zelMetrics::kControlSpacing);
    explanation_ = makeSettingsText(
        localizedText("Reveals the item while its icon is blinking. A clock or a battery percentage will not trigger "
                      "this: they always move to a state they have never shown before, while a blink keeps returning "
                      "to one. Requires screen recording permission."),
        sharedFonts::caption(), labelColors::secondary);
    explanation_->setObjectName("attentionExplanation");
    layout_->addWidget(explanation_);
    rebuildPicker();
}

void AttentionConditionEditor::refresh(std::vector<TriggerItemOption> itemOptions) {
    // With the same options and identifier the picker stays and only shows its choice again, which
    // also covers a choice that changed nothing.
    if (itemOptions == itemOptions_ && attentionWatchedIdentifier(condition_.get()) == shownID_) {
        picker_->showChosen();
        return;
    }
    itemOptions_ = std::move(itemOptions);
    rebuildPicker();
}

void AttentionConditionEditor::rebuildPicker() {
    // Replaced after the choice that asked for it has returned.
    if (picker_) picker_->deleteLater();
    // Recorded at each build, so that refresh can tell whether the picker still matches the
    // condition.
    shownID_ = attentionWatchedIdentifier(condition_.get());
    ViewBinding<std::string> selection{[condition = condition_] { return attentionWatchedIdentifier(condition.get()); },
                                       [this](std::string identifier) {
                                           condition_.set(withAttentionItem(condition_.get(), std::move(identifier)));
                                           // A choice that changed the identifier no longer
                                           // matches shownID_, so this replaces the very picker
                                           // that is calling.
                                           refresh(itemOptions_);
                                       }};
    picker_ = makeWatchedItemPicker(std::move(selection), shownID_, itemOptions_);
    // Index 0 keeps each new picker above the explanation, which the constructor added first.
    layout_->insertWidget(0, picker_);
}

}  // namespace vell
