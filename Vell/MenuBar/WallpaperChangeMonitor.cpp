#include "Vell/MenuBar/WallpaperChangeMonitor.h"

#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Files/UserFolders.h"

namespace vell {

std::filesystem::path WallpaperChangeMonitor::systemIndexPath() {
    return homeDirectory() / "Library/Application Support/com.apple.wallpaper/Store/Index.plist";
}

void WallpaperChangeMonitor::start() {
    stop();
    source_ = FileEventSource::open(RunLoop::main(), fileURL_, [this] { fileChanged(); });
    if (!source_) {
        log_.info("Wallpaper index not open-able at " + fileURL_.string() + "; relying on periodic refresh");
        return;
    }
    log_.info("Watching wallpaper index at " + fileURL_.string());
}

void WallpaperChangeMonitor::stop() {
    debounceTask_.cancel();
    restartTask_.cancel();
    source_.reset();
}

void WallpaperChangeMonitor::fileChanged() {
    debounceTask_ = startTask(RunLoop::main(), reportAfterDebounce());
    // A new file put in place of the old one (or none) is opened again once the writer is likely done.
    if (source_ && source_->isReplaced()) restartTask_ = startTask(RunLoop::main(), restartAfterDelay());
}

// The task's handle is the monitor's: a monitor gone or stopped has cancelled it, and it then ends untouched.
Task<void> WallpaperChangeMonitor::reportAfterDebounce() {
    if (isTaskCancelled()) co_return;
    co_await sleepUnlessCancelled(debounce_);
    if (isTaskCancelled()) co_return;
    if (onChange) onChange();
}

Task<void> WallpaperChangeMonitor::restartAfterDelay() {
    if (isTaskCancelled()) co_return;
    co_await sleepUnlessCancelled(debounce_);
    if (isTaskCancelled()) co_return;
    // Restarting replaces this task's own handle; the pending report stays.
    restartTask_.detach();
    auto pendingReport = std::move(debounceTask_);
    start();
    debounceTask_ = std::move(pendingReport);
}

}  // namespace vell
