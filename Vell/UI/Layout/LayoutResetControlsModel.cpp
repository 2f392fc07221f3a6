/*
 * Moves the reset controls between idle, choosing and resetting, and tells observers after each
 * move. chooseTarget() opens the choice, and cancelChoice() or performReset() closes it;
 * performReset() then hands a task to the shared set, and reset() turns the count or the exception
 * it gets into the status.
 */
#include "Vell/UI/Layout/LayoutResetControlsModel.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/TaskSet.h"

#include <exception>

namespace vell {

std::shared_ptr<LayoutResetControlsModel> LayoutResetControlsModel::make(LayoutResetControlsDependencies dependencies) {
    // The constructor is private, so std::make_shared cannot call it. A shared owner has to exist
    // before performReset() asks for shared_from_this().
    return std::shared_ptr<LayoutResetControlsModel>(new LayoutResetControlsModel(std::move(dependencies)));
}

LayoutResetControlsModel::LayoutResetControlsModel(LayoutResetControlsDependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

std::vector<LayoutResetTarget> LayoutResetControlsModel::offeredTargets() const {
    requireMainActor();
    std::vector<LayoutResetTarget> targets{LayoutResetTarget::visible, LayoutResetTarget::hidden};
    if (alwaysHiddenEnabled_) targets.push_back(LayoutResetTarget::alwaysHidden);
    return targets;
}

void LayoutResetControlsModel::setControlItemsDisabled(bool disabled) {
    requireMainActor();
    if (controlItemsDisabled_ == disabled) return;
    controlItemsDisabled_ = disabled;
    changed();
}

void LayoutResetControlsModel::setAlwaysHiddenEnabled(bool enabled) {
    requireMainActor();
    if (alwaysHiddenEnabled_ == enabled) return;
    alwaysHiddenEnabled_ = enabled;
    changed();
}

void LayoutResetControlsModel::chooseTarget() {
    requireMainActor();
    if (!canChooseTarget() || isConfirmingReset_) return;
    isConfirmingReset_ = true;
    changed();
}

void LayoutResetControlsModel::cancelChoice() {
    requireMainActor();
    if (!isConfirmingReset_) return;
    isConfirmingReset_ = false;
    changed();
}

void LayoutResetControlsModel::performReset(LayoutResetTarget target) {
    requireMainActor();
    isConfirmingReset_ = false;
    isResettingLayout_ = true;
    resetStatus_.reset();
    // Observers see the reset as running before its task is started.
    changed();
    dependencies_.resets.add(startTask(dependencies_.mainLoop, reset(shared_from_this(), target)));
}

// Static, with the model as a parameter: the coroutine's frame holds its own copy of the pointer,
// where a plain this would not keep the model alive across the wait.
Task<void> LayoutResetControlsModel::reset(std::shared_ptr<LayoutResetControlsModel> model, LayoutResetTarget target) {
    try {
        Task<int> running = model->dependencies_.resetLayout(target);
        const int unmoved = co_await std::move(running);
        // 0 items left behind give a success that names the target; 2 give a partial failure that
        // carries the 2.
        model->resetStatus_ = unmoved != 0 ? LayoutResetStatus{LayoutResetPartlyFailed{unmoved}}
                                           : LayoutResetStatus{LayoutResetSucceeded{target}};
    } catch (const CancellationError&) {
        // The owner of the resets is going away with the application; nobody is left to read the outcome.
        throw;
    } catch (const std::exception& error) {
        model->resetStatus_ = LayoutResetFailed{error.what()};
    }
    // The status is already set here, so observers get the outcome and the end of the reset in one
    // call.
    model->isResettingLayout_ = false;
    model->changed();
}

Subscription LayoutResetControlsModel::observe(std::function<void()> observer) const {
    requireMainActor();
    return changes_.publisher().sink([observer = std::move(observer)](std::monostate) { observer(); });
}

void LayoutResetControlsModel::changed() { changes_.send({}); }

}  // namespace vell
