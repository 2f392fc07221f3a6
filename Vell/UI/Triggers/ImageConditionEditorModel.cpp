/*
 * Turns the image editor's choices into reads and writes of one condition and runs the reference
 * capture as a detached task. The condition is read through its binding at the moment it is
 * needed, so no field of it is cached here. The capturing flag is shared by pointer:
 * captureReference raises it, and the task lowers it even if the model is gone by then.
 */
#include "Vell/UI/Triggers/ImageConditionEditorModel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Vell/UI/Triggers/ImageConditionFields.h"

namespace vell {

std::shared_ptr<Observable<bool>> ReferenceCapturesInProgress::flag(const std::string& conditionID) {
    requireMainActor();
    std::weak_ptr<Observable<bool>>& held = flags_[conditionID];
    std::shared_ptr<Observable<bool>> flag = held.lock();
    // An identifier seen for the first time has an empty weak pointer and a released flag an
    // expired one; both lock to null and get a fresh flag. The local strong pointer keeps it alive
    // until the caller holds it.
    if (!flag) held = flag = std::make_shared<Observable<bool>>(false);
    return flag;
}

ImageConditionEditorModel::ImageConditionEditorModel(ViewBinding<TriggerCondition> condition,
                                                     ReferenceCapture captureReference,
                                                     std::shared_ptr<Observable<bool>> isCapturing)
    : condition_(std::move(condition)),
      captureReference_(std::move(captureReference)),
      isCapturing_(std::move(isCapturing)) {
    requireMainActor();
}

std::string ImageConditionEditorModel::watchedIdentifier() const { return watchedImageItem(condition_.get()); }

ImageComparisonMode ImageConditionEditorModel::comparisonMode() const { return comparisonModeOf(condition_.get()); }

ViewBinding<std::string> ImageConditionEditorModel::watchedItem() const {
    requireMainActor();
    return {[condition = condition_] { return watchedImageItem(condition.get()); },
            [condition = condition_](std::string identifier) {
                // Reads the condition again at write time, so fields changed since this binding
                // was made are kept.
                condition.set(withWatchedImageItem(condition.get(), std::move(identifier)));
            }};
}

ViewBinding<ImageComparisonMode> ImageConditionEditorModel::comparison() const {
    requireMainActor();
    return {[condition = condition_] { return comparisonModeOf(condition.get()); },
            [condition = condition_](ImageComparisonMode mode) {
                condition.set(withComparisonMode(condition.get(), mode));
            }};
}

bool ImageConditionEditorModel::canCapture() const { return !isCapturing_->get() && !watchedIdentifier().empty(); }

void ImageConditionEditorModel::captureReference() {
    requireMainActor();
    std::string identifier = watchedIdentifier();
    if (identifier.empty()) return;
    // Raised before the task starts, so that the task's clearing comes last.
    isCapturing_->set(true);
    // Not cancelled with the editor: the person asked for this reference, and the condition outlives the view.
    startTask(mainExecutor(), capture(condition_, captureReference_, isCapturing_, std::move(identifier))).detach();
}

// Static, with parameters by value: the coroutine owns what it uses after the wait, without
// touching the model.
Task<void> ImageConditionEditorModel::capture(ViewBinding<TriggerCondition> condition,
                                              ReferenceCapture captureReference,
                                              std::shared_ptr<Observable<bool>> isCapturing, std::string identifier) {
    const std::optional<ImageComparisonReference> reference = co_await captureReference(identifier);
    // Cleared ahead of both early returns, so a failed or dropped capture ends the capturing state
    // too.
    isCapturing->set(false);
    if (!reference) co_return;
    // Meanwhile another item may have been chosen, or another kind, here or elsewhere.
    if (watchedImageItem(condition.get()) != identifier) co_return;
    // Item A changed to B drops A's picture; changed to B and back to A, the identifiers match and
    // it is stored.
    condition.set(withReference(condition.get(), *reference));
}

}  // namespace vell
