#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Triggers/ImageConditionEditorModel.h"
#include "Vell/UI/Triggers/TriggerOptions.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vell {

class ZelPicker;

// The value of a "Menu bar icon changed" condition: the "Watched item" picker (disabled while a capture runs),
// the "Comparison" picker (Fuzzy, Exact), the "Capture Reference" button with the stored reference's preview or
// its status at the row's end, and the mode's help text. Reads the condition through `condition` and writes every
// change through it at once; only whether a capture runs is its own (ImageConditionEditorModel.h), and a capture
// outlives the editor. Main thread only.
class ImageConditionEditor : public QWidget {
public:
    ImageConditionEditor(ViewBinding<TriggerCondition> condition, std::vector<TriggerItemOption> itemOptions,
                         ReferenceCapture captureReference, std::shared_ptr<Observable<bool>> isCapturing,
                         QWidget* parent = nullptr);

    const ImageConditionEditorModel& model() const { return model_; }
    ZelPicker* watchedItemPicker() const { return watchedItem_; }
    ZelPicker* comparisonPicker() const { return comparison_; }
    QPushButton* captureButton() const { return capture_; }
    // The stored reference's picture with its "Reference" caption; none while the status shows instead.
    QWidget* referencePreview() const { return preview_; }
    // None while the preview shows.
    QLabel* referenceStatus() const { return status_; }
    QLabel* helpText() const { return help_; }
    // The condition or the options may have changed elsewhere; a running capture stays shown.
    void refresh(std::vector<TriggerItemOption> itemOptions);

private:
    void rebuildWatchedItem();
    void showCaptureState();
    void showReference();

    ImageConditionEditorModel model_;
    const ViewBinding<TriggerCondition> condition_;
    std::vector<TriggerItemOption> itemOptions_;
    std::string shownID_;
    QVBoxLayout* layout_;
    ZelPicker* watchedItem_ = nullptr;
    ZelPicker* comparison_;
    QPushButton* capture_;
    QHBoxLayout* captureRow_;
    QWidget* preview_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* help_;
    Subscription followsCapture_;
};

}  // namespace vell
