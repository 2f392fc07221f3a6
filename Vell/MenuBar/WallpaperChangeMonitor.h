#pragma once

#include "Platform/Concurrency/Clock.h"

#include <filesystem>

namespace vell {

// Watches the system's wallpaper store index for changes, debounced. This form is made with its file and debounce
// and does not watch yet. Main thread only.
class WallpaperChangeMonitor {
public:
    WallpaperChangeMonitor(std::filesystem::path fileURL, Duration debounce)
        : fileURL_(std::move(fileURL)), debounce_(debounce) {}

    // The system's index under the user's home folder.
    static std::filesystem::path systemIndexPath();

    const std::filesystem::path& fileURL() const { return fileURL_; }
    Duration debounce() const { return debounce_; }
private:
    const std::filesystem::path fileURL_;
    const Duration debounce_;
};

}  // namespace vell
