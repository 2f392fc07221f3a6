#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <memory>
#include <set>
#include <string>

namespace vell {

class AppState;
class Host;
class Platform;

// Tells whether the screen is being presented or shared: a display in a mirror set, or the system's screen-sharing
// service running. While "AutoZenWhileSharingScreen" is on it looks at the start, on every change of the screens
// and every 5 s, and hands each verdict to the menu-bar manager's automatic zen mode; a new look cancels a
// pending one, whose verdict is dropped. Made by the application state and started once by its set-up, from when
// it works with the platform bound to the process. Main thread only, but for the scan of the process table.
class PresentationMonitor {
public:
    explicit PresentationMonitor(DiagLog diagLog = DiagLog("PresentationMonitor"));
    ~PresentationMonitor();
    PresentationMonitor(const PresentationMonitor&) = delete;
    PresentationMonitor& operator=(const PresentationMonitor&) = delete;

    // Follows the setting from now on, and monitors at once when it is on.
    void start(const std::shared_ptr<AppState>& appState);
    bool isStarted() const { return !appState_.expired(); }
    bool isMonitoring() const { return isMonitoring_; }
    // The last verdict.
    bool isPresenting() const { return isPresenting_; }

    bool isAnyDisplayMirrored() const;
    // The short command names of every process; empty when the process table cannot be read. Any thread.
    static std::set<std::string> runningProcessNames(Host& host);
    static bool isScreenSharingProcessRunning(Host& host);

private:
    void startMonitoring();
    // Withdraws only a zen mode the monitor engaged, silently.
    void stopMonitoring();
    void scheduleEvaluation();

    static Task<void> followSetting(std::weak_ptr<const bool> alive, PresentationMonitor& monitor);
    static Task<void> poll(std::weak_ptr<const bool> alive, PresentationMonitor& monitor);
    static Task<void> evaluate(std::weak_ptr<const bool> alive, PresentationMonitor& monitor);

    Platform* platform_ = nullptr;
    const DiagLog diagLog_;
    std::weak_ptr<AppState> appState_;
    TaskHandle<void> settingTask_;
    bool isMonitoring_ = false;
    Subscription screenParameters_;
    TaskHandle<void> pollTask_;
    TaskHandle<void> evaluateTask_;
    bool isPresenting_ = false;
    const std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace vell
