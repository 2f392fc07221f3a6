#pragma once

#include "Platform/Concurrency/Task.h"

#include <functional>
#include <memory>
#include <string>

namespace vell {

class AppState;
class Workspace;

// Carries out a restart the application state asked for: saves the image cache, waiting at most 2 seconds so
// that the new instance does not read a file cut short, opens a new instance of `executablePath`, and 500 ms
// later ends the process through `exitProcess` with status 0, without the deferred termination, so items
// parked off-screen stay where they are. When the new instance cannot be opened it logs "Failed to relaunch
// app: " with the reason and sets the state's isRestarting back to false. Main thread; nothing when the state
// is gone.
Task<void> relaunchApplication(std::weak_ptr<AppState> weakState, Workspace& workspace, std::string executablePath,
                               std::function<void(int)> exitProcess);

}  // namespace vell
