#pragma once

#include "Platform/ScreenCapture/ShareableContent.h"

#include <vector>

namespace vell {

// What a capture shows of one display: exactly the listed windows, or everything but them.
struct ContentFilter {
    enum class Mode { includingWindows, excludingWindows };

    ShareableDisplay display;
    Mode mode = Mode::excludingWindows;
    std::vector<ShareableWindow> windows;

    static ContentFilter including(ShareableDisplay display, std::vector<ShareableWindow> windows) {
        return {std::move(display), Mode::includingWindows, std::move(windows)};
    }
    static ContentFilter excluding(ShareableDisplay display, std::vector<ShareableWindow> windows) {
        return {std::move(display), Mode::excludingWindows, std::move(windows)};
    }

    double pointPixelScale() const { return display.pointPixelScale; }
};

}  // namespace vell
