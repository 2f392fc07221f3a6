#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Files/FileEventSource.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace vell {

// Watches the system's wallpaper store index: `onChange` is called once the file has been quiet for the
// debounce after a change. When the file is replaced or removed the monitor opens it again after the same
// delay. A file that cannot be opened is not watched: the colour's periodic refresh stands in for it. Logs
// under "WallpaperChangeMonitor". Main thread only.
class WallpaperChangeMonitor {
public:
    WallpaperChangeMonitor(std::filesystem::path fileURL, Duration debounce)
        : fileURL_(std::move(fileURL)), debounce_(debounce) {}

    // The system's index under the user's home folder.
    static std::filesystem::path systemIndexPath();

    std::function<void()> onChange;

    // Opens the file and watches it; a monitor already watching starts afresh.
    void start();
    // Stops watching and drops a pending report or reopening.
    void stop();

    const std::filesystem::path& fileURL() const { return fileURL_; }
    Duration debounce() const { return debounce_; }
    // The opened file's descriptor; -1 while not watching.
    int fileDescriptor() const { return source_ ? source_->fileDescriptor() : -1; }

private:
    void fileChanged();
    Task<void> reportAfterDebounce();
    Task<void> restartAfterDelay();

    const DiagLog log_{"WallpaperChangeMonitor"};
    const std::filesystem::path fileURL_;
    const Duration debounce_;
    std::unique_ptr<FileEventSource> source_;
    TaskHandle<void> debounceTask_;
    TaskHandle<void> restartTask_;
};

}  // namespace vell
