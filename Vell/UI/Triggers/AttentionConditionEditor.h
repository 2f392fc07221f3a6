#pragma once

#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Triggers/TriggerOptions.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace vell {

class ZelPicker;

// The item an attention condition watches; an image-change condition's item too, so that a kind change keeps the
// choice in view; empty for any other kind.
std::string attentionWatchedIdentifier(const TriggerCondition& condition);
// The attention condition watching `identifier`; a condition of another kind as it is.
TriggerCondition withAttentionItem(const TriggerCondition& condition, std::string identifier);

// The value of an "asking for attention" condition: the "Watched item" picker and what the condition reveals on.
// Reads the condition through `condition` and writes every choice through it at once; keeps no copy. Main thread
// only.
class AttentionConditionEditor : public QWidget {
public:
    AttentionConditionEditor(ViewBinding<TriggerCondition> condition, std::vector<TriggerItemOption> itemOptions,
                             QWidget* parent = nullptr);

    ZelPicker* watchedItemPicker() const { return picker_; }
    QLabel* explanation() const { return explanation_; }
    // The condition or the options may have changed elsewhere.
    void refresh(std::vector<TriggerItemOption> itemOptions);

private:
    void rebuildPicker();

    const ViewBinding<TriggerCondition> condition_;
    std::vector<TriggerItemOption> itemOptions_;
    std::string shownID_;
    QVBoxLayout* layout_;
    ZelPicker* picker_ = nullptr;
    QLabel* explanation_;
};

}  // namespace vell
