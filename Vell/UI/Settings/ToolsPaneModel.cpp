#include "Vell/UI/Settings/ToolsPaneModel.h"

#include "Platform/Concurrency/TaskContext.h"
#include "Vell/UI/Settings/SettingsTexts.h"

#include <exception>

namespace vell {

ToolsPaneModel::ToolsPaneModel(Tools tools, Executor& mainLoop) : tools_(std::move(tools)), mainLoop_(mainLoop) {}

void ToolsPaneModel::request(MaintenanceToolAction action) {
    if (isBusy_) return;
    pendingAction_ = action;
    changed();
}

void ToolsPaneModel::dismissConfirmation() {
    pendingAction_.reset();
    changed();
}

void ToolsPaneModel::confirm() {
    if (!pendingAction_ || isBusy_) return;
    running_ = startTask(mainLoop_, perform(*pendingAction_));
}

void ToolsPaneModel::dismissError() {
    errorMessage_.reset();
    changed();
}

// The model's end cancels a run in progress, which then leaves the model alone.
Task<void> ToolsPaneModel::perform(MaintenanceToolAction action) {
    pendingAction_.reset();
    isBusy_ = true;
    statusMessage_.reset();
    changed();
    std::optional<std::string> failure;
    try {
        co_await work(action);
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
        if (texts.quits) tools_.onLaterPass(tools_.terminate);
    }
    isBusy_ = false;
    changed();
}

Task<void> ToolsPaneModel::work(MaintenanceToolAction action) {
    switch (action) {
        case MaintenanceToolAction::resetSettings: tools_.resetAllSettings(); break;
        case MaintenanceToolAction::resetControlCenter: co_await tools_.resetControlCenter(); break;
        case MaintenanceToolAction::resetMenuBarLayoutPositions: co_await tools_.resetMenuBarLayoutPositions(); break;
        case MaintenanceToolAction::quitAndClearCache: tools_.clearCaches(); break;
        case MaintenanceToolAction::resetPermissions: co_await tools_.resetPermissions(); break;
    }
}

void ToolsPaneModel::changed() const {
    if (onChange_) onChange_();
}

}  // namespace vell
