/*
 * Takes a maintenance tool from request through confirmation to its outcome. request stores the
 * pending tool; confirm turns it into a busy run made of start, which yields the work as a task,
 * and finish, which awaits it and records either the status or the error. State changes are
 * reported through changed(), after which the owner reads the state again. isBusy_ turns away a
 * new request or run until finish clears it.
 */
#include "Vell/UI/Settings/ToolsPaneModel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/UI/Kit/SettingsTexts.h"

#include <exception>

namespace vell {

ToolsPaneModel::ToolsPaneModel(Tools tools, Executor& mainLoop) : tools_(std::move(tools)), mainLoop_(mainLoop) {
    requireMainActor();
}

void ToolsPaneModel::request(MaintenanceToolAction action) {
    requireMainActor();
    if (isBusy_) return;
    pendingAction_ = action;
    changed();
}

void ToolsPaneModel::dismissConfirmation() {
    requireMainActor();
    pendingAction_.reset();
    changed();
}

void ToolsPaneModel::confirm() {
    requireMainActor();
    if (!pendingAction_ || isBusy_) return;
    const MaintenanceToolAction action = *pendingAction_;
    pendingAction_.reset();
    isBusy_ = true;
    statusMessage_.reset();
    changed();
    // start is evaluated as an argument, so a synchronous tool does its work here, before
    // startTask is entered; that is why the busy state is reported first.
    running_ = startTask(mainLoop_, finish(action, start(action)));
}

void ToolsPaneModel::dismissError() {
    requireMainActor();
    errorMessage_.reset();
    changed();
}

namespace {

// Lets a synchronous tool's exception surface at the co_await in finish, the same path as a failed
// asynchronous one. The co_return is never reached, but it makes this function a coroutine.
Task<void> toolsPaneRethrow(std::exception_ptr failure) {
    std::rethrow_exception(failure);
    co_return;
}

Task<void> toolsPaneDone() { co_return; }

}  // namespace

// The synchronous tools run at once; the others hand back their work, already holding what they act on.
Task<void> ToolsPaneModel::start(MaintenanceToolAction action) {
    try {
        switch (action) {
            case MaintenanceToolAction::resetSettings: tools_.resetAllSettings(); break;
            case MaintenanceToolAction::resetControlCenter: return tools_.resetControlCenter();
            case MaintenanceToolAction::resetMenuBarLayoutPositions: return tools_.resetMenuBarLayoutPositions();
            case MaintenanceToolAction::quitAndClearCache: tools_.clearCaches(); break;
            case MaintenanceToolAction::resetPermissions: return tools_.resetPermissions();
        }
    } catch (const std::exception&) {
        return toolsPaneRethrow(std::current_exception());
    }
    return toolsPaneDone();
}

// The model's end cancels the run, which may not have begun by then: it touches the model only once the work is
// over and the run was not cancelled.
Task<void> ToolsPaneModel::finish(MaintenanceToolAction action, Task<void> work) {
    std::optional<std::string> failure;
    try {
        co_await std::move(work);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (TaskContext::current()->isCancelled()) co_return;
    const MaintenanceToolTexts texts = maintenanceToolTexts(action, settingsAppName());
    if (failure) {
        errorMessage_ = std::move(failure);
    } else {
        statusMessage_ = texts.statusText;
        tools_.announce(texts.statusText);
        // Handed to a later pass, so that the busy state is cleared and reported before the
        // application is asked to terminate.
        if (texts.quits) tools_.onLaterPass(tools_.terminate);
    }
    isBusy_ = false;
    changed();
}

void ToolsPaneModel::changed() const {
    if (onChange_) onChange_();
}

}  // namespace vell
