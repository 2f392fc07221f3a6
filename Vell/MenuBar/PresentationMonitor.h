#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <set>
#include <string>

namespace vell {

class AdvancedSettings;
class Host;
class MenuBarManager;
class Platform;

// Tells whether the screen is being presented or shared: a display in a mirror set, or the system's screen-sharing
// service running. While "AutoZenWhileSharingScreen" is on it looks at the start, on every change of the screens
// and every 5 s, and hands each verdict to the menu-bar manager's automatic zen mode; a new look cancels a
// pending one, whose verdict is dropped. Made by the menu-bar manager whose zen mode it drives, and started once
// by the application's set-up. Main thread only, but for the scan of the process table.
class PresentationMonitor {
public:
    // What the monitor works with, all of which outlive it: the platform whose screens, window server and
    // process table it reads, the setting that turns it on, and the manager whose zen mode it drives.
    struct Dependencies {
        Platform& platform;
        AdvancedSettings& advanced;
        MenuBarManager& zenMode;
    };

    explicit PresentationMonitor(Dependencies dependencies, DiagLog diagLog = DiagLog("PresentationMonitor"));
    ~PresentationMonitor();
    PresentationMonitor(const PresentationMonitor&) = delete;
    PresentationMonitor& operator=(const PresentationMonitor&) = delete;

    // Follows the setting from now on, and monitors at once when it is on.
    void start();
    bool isStarted() const { return isStarted_; }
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

    static Task<void> followSetting(PresentationMonitor& monitor);
    static Task<void> poll(PresentationMonitor& monitor);
    static Task<void> evaluate(PresentationMonitor& monitor);

    Platform& platform_;
    AdvancedSettings& advanced_;
    MenuBarManager& zenMode_;
    const DiagLog diagLog_;
    bool isStarted_ = false;
    TaskHandle<void> settingTask_;
    bool isMonitoring_ = false;
    Subscription screenParameters_;
    TaskHandle<void> pollTask_;
    TaskHandle<void> evaluateTask_;
    bool isPresenting_ = false;
};

}  // namespace vell
