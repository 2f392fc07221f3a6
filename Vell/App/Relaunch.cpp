/*
 * Restarts the application in a fixed order: save the image cache, open the new instance, pause,
 * then end this process. The state is held weakly and locked where it is needed, so a pending
 * restart does not keep it alive throughout. The workspace is held by reference and must last
 * until the coroutine ends.
 */
#include "Vell/App/Relaunch.h"

#include "Platform/Concurrency/Sleep.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/WithTimeout.h"

namespace vell {

namespace {

constexpr Duration kSaveLimit = std::chrono::seconds(2);
constexpr Duration kExitDelay = std::chrono::milliseconds(500);

}  // namespace

Task<void> relaunchApplication(std::weak_ptr<AppState> weakState, Workspace& workspace, std::string executablePath,
                               std::function<void(int)> exitProcess) {
    if (const auto appState = weakState.lock()) {
        try {
            auto saving = withTimeout(kSaveLimit, std::nullopt, appState->imageCache().saveToDisk());
            co_await std::move(saving);
        } catch (const TaskTimeoutError&) {
            // A save that takes longer is left behind rather than holding the restart up.
        }
    } else {
        co_return;
    }
    if (const auto error = workspace.openNewApplicationInstance(executablePath)) {
        DiagLog("AppState").error("Failed to relaunch app: " + *error);
        // Locked afresh, because the state may have gone since the save; this process keeps
        // running, and clearing the flag shows that no restart is under way.
        if (const auto appState = weakState.lock()) appState->isRestarting.set(false);
        co_return;
    }
    co_await sleepUnlessCancelled(kExitDelay);
    exitProcess(0);
}

}  // namespace vell
