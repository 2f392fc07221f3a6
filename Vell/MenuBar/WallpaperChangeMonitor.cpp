#include "Vell/MenuBar/WallpaperChangeMonitor.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Files/UserFolders.h"

namespace vell {

const std::filesystem::path& WallpaperChangeMonitor::defaultIndexURL() {
    static const std::filesystem::path url = homeDirectory() / kIndexRelativePath;
    return url;
}

void WallpaperChangeMonitor::start() {
    requireMainActor();
    if (source_) return;
    source_ = FileEventSource::open(RunLoop::main(), fileURL_, [this] { handleFileSystemEvent(); });
    if (!source_) {
        log_.debug("Wallpaper index not open-able at " + fileURL_.string() + "; relying on periodic refresh");
        return;
    }
    log_.debug("Watching wallpaper index at " + fileURL_.string());
}

void WallpaperChangeMonitor::stop() {
    requireMainActor();
    debounceTask_.cancel();
    restartRetryTask_.cancel();
    source_.reset();
}

void WallpaperChangeMonitor::handleFileSystemEvent() {
    // A file deleted, or replaced by an atomic save, is no longer the one the source hears about.
    if (source_ && source_->isReplaced()) restart();
    scheduleChange();
}

void WallpaperChangeMonitor::restart() {
    restartRetryTask_.cancel();
    source_.reset();
    start();
    if (!source_) restartRetryTask_ = startTask(RunLoop::main(), retryStartAfterDelay());
}

// Replacing the handle cancels the wait of an earlier event.
void WallpaperChangeMonitor::scheduleChange() {
    debounceTask_ = startTask(RunLoop::main(), reportAfterDebounce());
}

// The tasks' handles are the monitor's: a monitor gone or stopped has cancelled them, and they then end untouched.
Task<void> WallpaperChangeMonitor::reportAfterDebounce() {
    if (isTaskCancelled()) co_return;
    co_await sleepUnlessCancelled(debounce_);
    if (isTaskCancelled()) co_return;
    if (onChange) onChange();
}

Task<void> WallpaperChangeMonitor::retryStartAfterDelay() {
    if (isTaskCancelled()) co_return;
    co_await sleepUnlessCancelled(kRestartRetryDelay);
    if (isTaskCancelled()) co_return;
    start();
}

}  // namespace vell
