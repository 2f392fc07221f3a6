#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Vell/UI/Settings/MaintenanceToolAction.h"

#include <functional>
#include <optional>
#include <string>

namespace vell {

// What the Tools pane's maintenance tools do and where a run stands: the tool whose confirmation is open, whether
// one runs (the pane is disabled meanwhile, so two never run at once), the status line of the last run that
// succeeded and the error of one that failed. A run clears the pending tool and the status line, does the tool's
// work, then either shows its status, announces it and, for a tool that quits, asks the application to terminate
// on a later pass of the main loop; or shows the error alone. Main thread only.
class ToolsPaneModel {
public:
    struct Tools {
        std::function<void()> resetAllSettings;
        std::function<Task<void>()> resetControlCenter;
        std::function<Task<void>()> resetMenuBarLayoutPositions;
        // Blocks the main thread while it removes the folders.
        std::function<void()> clearCaches;
        std::function<Task<void>()> resetPermissions;
        // An accessibility announcement of the text.
        std::function<void(const std::string&)> announce;
        // Runs the closure on a later pass of the main loop.
        std::function<void(std::function<void()>)> onLaterPass;
        // The application's terminate request.
        std::function<void()> terminate;
    };

    ToolsPaneModel(Tools tools, Executor& mainLoop);

    const std::optional<MaintenanceToolAction>& pendingAction() const { return pendingAction_; }
    bool isBusy() const { return isBusy_; }
    const std::optional<std::string>& statusMessage() const { return statusMessage_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }

    // A row's button: opens the tool's confirmation.
    void request(MaintenanceToolAction action);
    // The confirmation closed without its confirm button.
    void dismissConfirmation();
    // The confirm button: clears the pending tool and the status, marks the pane busy and runs the tool, the
    // synchronous ones at once, the others in a task of its own; the outcome follows when the work is over.
    void confirm();
    // The error alert closed.
    void dismissError();

    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

private:
    Task<void> start(MaintenanceToolAction action);
    Task<void> finish(MaintenanceToolAction action, Task<void> work);
    void changed() const;

    const Tools tools_;
    Executor& mainLoop_;
    std::optional<MaintenanceToolAction> pendingAction_;
    bool isBusy_ = false;
    std::optional<std::string> statusMessage_;
    std::optional<std::string> errorMessage_;
    std::function<void()> onChange_;
    TaskHandle<void> running_;
};

}  // namespace vell
