/*
 * Turns two signs of an audience, a mirrored display and a running screen-sharing process, into
 * one yes or no for zen mode. Starting leads to a task that follows the setting; the setting
 * switches on a poll and a subscription to screen changes, and both of these ask for an
 * evaluation. The flags and task handles are used on the main run loop, while the process table is
 * read on a worker thread.
 */
#include "Vell/MenuBar/PresentationMonitor.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Platform/Host/Host.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace vell {

namespace {

constexpr Duration kPollInterval = std::chrono::seconds(5);
// The table may grow between asking its size and reading it: a few records more leave room.
constexpr std::size_t kSpareRecords = 16;
constexpr int kProcessTableAttempts = 3;
constexpr std::string_view kScreenSharingProcess = "screensharingd";

// Takes the host and not the monitor, so the worker thread has no way to the monitor's state.
Task<bool> scanForScreenSharing(Host& host) { co_return PresentationMonitor::isScreenSharingProcessRunning(host); }

}  // namespace

PresentationMonitor::PresentationMonitor(Dependencies dependencies, DiagLog diagLog)
    : platform_(dependencies.platform),
      advanced_(dependencies.advanced),
      zenMode_(dependencies.zenMode),
      diagLog_(std::move(diagLog)) {
    requireMainActor();
}

PresentationMonitor::~PresentationMonitor() {
    // The tasks hold a reference to this monitor. They look for cancellation when they begin and
    // after each wait, so one that resumes later leaves before it uses the monitor.
    for (TaskHandle<void>* task : {&settingTask_, &pollTask_, &evaluateTask_}) task->cancel();
}

void PresentationMonitor::start() {
    requireMainActor();
    isStarted_ = true;
    settingTask_ = startTask(RunLoop::main(), followSetting(*this));
    // Reads the setting directly instead of waiting for the task's first value. When that value
    // says "on" again, startMonitoring returns at once.
    if (advanced_.autoZenWhileSharingScreen.get()) startMonitoring();
}

Task<void> PresentationMonitor::followSetting(PresentationMonitor& monitor) {
    if (isTaskCancelled()) co_return;
    auto values = monitor.advanced_.autoZenWhileSharingScreen.observable().values();
    // The condition asks whether a value came, not whether it is true: an "off" still enters the
    // loop, and the end of the sequence leaves it.
    while (const auto isOn = co_await values.next()) {
        if (isTaskCancelled()) co_return;
        if (*isOn) {
            monitor.startMonitoring();
        } else {
            monitor.stopMonitoring();
        }
    }
}

void PresentationMonitor::startMonitoring() {
    // Without this a repeated "on" would start a second poll beside the first.
    if (isMonitoring_) return;
    isMonitoring_ = true;
    screenParameters_ =
        platform_.screens().parameterChanges() | sink([this](ScreenParametersChange) { scheduleEvaluation(); });
    // The poll evaluates at once, then every interval.
    pollTask_ = startTask(RunLoop::main(), poll(*this));
}

void PresentationMonitor::stopMonitoring() {
    isMonitoring_ = false;
    screenParameters_.cancel();
    pollTask_.cancel();
    // A pending evaluation has to go before zen mode is withdrawn, or its late verdict could
    // engage zen mode again.
    evaluateTask_.cancel();
    isPresenting_ = false;
    // Both flags must be set: a zen mode that was not engaged automatically stays as it is.
    if (zenMode_.isZenModeActive.get() && zenMode_.isZenModeEngagedAutomatically.get()) {
        zenMode_.disengageZenMode();
        zenMode_.isZenModeEngagedAutomatically.set(false);
    }
}

Task<void> PresentationMonitor::poll(PresentationMonitor& monitor) {
    while (!isTaskCancelled()) {
        // Starts the evaluation without awaiting it, so a slow scan does not stretch the interval.
        monitor.scheduleEvaluation();
        co_await sleepUnlessCancelled(kPollInterval);
    }
}

void PresentationMonitor::scheduleEvaluation() {
    evaluateTask_.cancel();
    evaluateTask_ = startTask(RunLoop::main(), evaluate(*this));
}

Task<void> PresentationMonitor::evaluate(PresentationMonitor& monitor) {
    if (isTaskCancelled()) co_return;
    // Asked before the wait and on this run loop, because the check requires the main actor.
    const bool mirrored = monitor.isAnyDisplayMirrored();
    // The scan runs to its end whatever happens to this evaluation meanwhile; the evaluation resumes here.
    const TaskHandle<bool> scan = startTask(WorkerPool::shared(), scanForScreenSharing(monitor.platform_.host()), TaskPriority::utility);
    const bool sharing = co_await scan.value();
    // The monitor may have been stopped or destroyed during the scan, so nothing of it may be
    // touched before this check.
    if (isTaskCancelled()) co_return;
    const bool presenting = mirrored || sharing;
    if (presenting != monitor.isPresenting_) {
        monitor.isPresenting_ = presenting;
        monitor.diagLog_.info(presenting ? "Screen is being presented or shared — engaging zen mode"
                                         : "Presentation ended — withdrawing zen mode");
    }
    // Passed on even when the verdict is unchanged; only the log line above waits for a change.
    monitor.zenMode_.updateAutomaticZenMode(presenting);
}

bool PresentationMonitor::isAnyDisplayMirrored() const {
    requireMainActor();
    for (const Screen& screen : platform_.screens().screens()) {
        if (screen.displayID != 0 && platform_.windowServer().displayIsInMirrorSet(screen.displayID)) return true;
    }
    return false;
}

std::set<std::string> PresentationMonitor::runningProcessNames(Host& host) {
    std::size_t size = 0;
    // A call without a buffer just asks how many bytes the table needs.
    if (host.readProcessTable(nullptr, size) != 0 || size == 0) return {};
    for (int attempt = 0; attempt < kProcessTableAttempts; ++attempt) {
        // A size worth 400 records gives a buffer for 416. If the table outgrows even that and the
        // read fails, the size is asked anew before the next of the three attempts.
        std::vector<KernelProcessRecord> records(size / KernelProcessRecord::kSize + kSpareRecords);
        std::size_t filled = records.size() * KernelProcessRecord::kSize;
        if (host.readProcessTable(records.data(), filled) == 0) {
            std::set<std::string> names;
            // The read sets the byte count to what it wrote, so the spare records at the end are
            // not looked at.
            for (std::size_t index = 0; index < filled / KernelProcessRecord::kSize; ++index) {
                const KernelProcessRecord& record = records[index];
                // The length is bounded because a name may fill its field without a closing zero.
                const std::string name(record.shortName, strnlen(record.shortName, KernelProcessRecord::kShortNameSize));
                if (!name.empty()) names.insert(name);
            }
            return names;
        }
        if (host.readProcessTable(nullptr, size) != 0 || size == 0) return {};
    }
    return {};
}

bool PresentationMonitor::isScreenSharingProcessRunning(Host& host) {
    return runningProcessNames(host).contains(std::string(kScreenSharingProcess));
}

}  // namespace vell
