#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Files/FileEventSource.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace vell {

// Watches the system's wallpaper store index, never reading it: `onChange` is called once the file has been
// quiet for the debounce after its last change. A file deleted or replaced (an atomic save) is opened again at
// once and, when it is not back, once more a moment later; after that the monitor stays unwatched until started
// again. A file that cannot be opened is not watched: the colour's periodic refresh stands in for it. Logs under
// "WallpaperChangeMonitor". Main thread only.
class WallpaperChangeMonitor {
public:
    // Where the index lies under the user's home folder.
    static constexpr const char* kIndexRelativePath = "Library/Application Support/com.apple.wallpaper/Store/Index.plist";
    // How long a reopening that failed waits before its one retry.
    static constexpr Duration kRestartRetryDelay = std::chrono::milliseconds(500);

    WallpaperChangeMonitor(std::filesystem::path fileURL, Duration debounce)
        : fileURL_(std::move(fileURL)), debounce_(debounce) {}

    // The index under the home folder the process first asked about; later changes of the home are not followed.
    static const std::filesystem::path& defaultIndexURL();

    std::function<void()> onChange;

    // Opens the file and watches it; a monitor already watching is left as it is.
    void start();
    // Stops watching and drops a pending report or reopening.
    void stop();

    const std::filesystem::path& fileURL() const { return fileURL_; }
    Duration debounce() const { return debounce_; }
    // The opened file's descriptor; -1 while not watching.
    int fileDescriptor() const { return source_ ? source_->fileDescriptor() : -1; }

private:
    void handleFileSystemEvent();
    void restart();
    void scheduleChange();
    Task<void> reportAfterDebounce();
    Task<void> retryStartAfterDelay();

    const DiagLog log_{"WallpaperChangeMonitor"};
    const std::filesystem::path fileURL_;
    const Duration debounce_;
    std::unique_ptr<FileEventSource> source_;
    TaskHandle<void> debounceTask_;
    TaskHandle<void> restartRetryTask_;
};

}  // namespace vell
