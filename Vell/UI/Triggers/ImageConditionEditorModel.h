#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Task.h"
#include "Vell/Automation/ImageComparisonReference.h"
#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Foundation/ViewBinding.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vell {

// Takes a reference picture of the item with the identifier, now: both hashes and the PNG bytes, or nothing when
// no picture could be taken or hashed. The triggers pane forwards it to the triggers manager's capture.
using ReferenceCapture = std::function<Task<std::optional<ImageComparisonReference>>(std::string itemIdentifier)>;

// Whether a capture runs, per condition of a list whose editors are built anew with each change: the editor built
// for a condition while its capture runs shows it running, and cannot start a second. A flag lives while an editor
// or a capture holds it. Main thread only.
class ReferenceCapturesInProgress {
public:
    std::shared_ptr<Observable<bool>> flag(const std::string& conditionID);

private:
    std::map<std::string, std::weak_ptr<Observable<bool>>> flags_;
};

// The image editor's state and decisions: its two choices over the condition (ImageConditionFields.h) and the
// reference capture. The capture runs as a task of its own on the main actor and is not cancelled when the model
// goes: once the picture comes back it still clears the capturing flag and writes through `condition`, which must
// stay usable for as long as a capture may run. Main thread only.
class ImageConditionEditorModel {
public:
    // `isCapturing` starts false for an editor of its own, or is the flag its condition's earlier editors shared.
    ImageConditionEditorModel(ViewBinding<TriggerCondition> condition, ReferenceCapture captureReference,
                              std::shared_ptr<Observable<bool>> isCapturing);

    std::string watchedIdentifier() const;
    ImageComparisonMode comparisonMode() const;
    // "Watched item": every write drops the reference.
    ViewBinding<std::string> watchedItem() const;
    // "Comparison": only the mode changes.
    ViewBinding<ImageComparisonMode> comparison() const;

    // From a capture's start until its picture, or nothing, comes back.
    const Observable<bool>& isCapturing() const { return *isCapturing_; }
    // Not capturing, and an item is watched.
    bool canCapture() const;
    // Captures the watched item, unless none is watched. A picture that comes back after the watched item changed
    // is dropped; the condition is written only while it is still an image-change condition.
    void captureReference();

private:
    static Task<void> capture(ViewBinding<TriggerCondition> condition, ReferenceCapture captureReference,
                              std::shared_ptr<Observable<bool>> isCapturing, std::string identifier);

    const ViewBinding<TriggerCondition> condition_;
    const ReferenceCapture captureReference_;
    const std::shared_ptr<Observable<bool>> isCapturing_;
};

}  // namespace vell
